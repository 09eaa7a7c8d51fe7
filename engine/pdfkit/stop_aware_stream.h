// A content stream that ends once the page's abort check says stop.
#pragma once

#include "Object.h"
#include "Stream.h"
#include "engine/pdfkit/pdf_document.h"

namespace pdfkit {

// Reads through to `source` (a stream object, kept alive by this stream) and answers
// end-of-data once `abortCheck` has said stop, so that poppler's content parser, which
// asks its own abort check only between operators, ends even inside megabytes of
// operands. The check is asked every kCheckInterval bytes; after it once said stop the
// stream stays ended.
class StopAwareStream : public Stream {
 public:
  static constexpr int kCheckInterval = 4096;

  StopAwareStream(Object source, AbortCheck abortCheck, void* abortData);
  ~StopAwareStream() override = default;
  StopAwareStream(const StopAwareStream&) = delete;
  StopAwareStream& operator=(const StopAwareStream&) = delete;

  StreamKind getKind() const override { return strWeird; }
  void reset() override { str_->reset(); }
  void close() override { str_->close(); }
  int getChar() override;
  int lookChar() override;
  bool hasGetChars() override { return true; }
  int getChars(int nChars, unsigned char* buffer) override;
  bool isBinary(bool last = true) const override { return str_->isBinary(last); }
  GooString* getPSFilter(int /*psLevel*/, const char* /*indent*/) override { return nullptr; }
  int getUnfilteredChar() override { return str_->getUnfilteredChar(); }
  void unfilteredReset() override { str_->unfilteredReset(); }
  Goffset getPos() override { return str_->getPos(); }
  void setPos(Goffset pos, int dir = 0) override { str_->setPos(pos, dir); }
  BaseStream* getBaseStream() override { return str_->getBaseStream(); }
  Stream* getUndecodedStream() override { return str_->getUndecodedStream(); }
  Dict* getDict() override { return str_->getDict(); }
  Object* getDictObject() override { return str_->getDictObject(); }
  Stream* getNextStream() const override { return str_; }

 private:
  // Counts `bytes` towards the next check; true once stopped.
  bool Stopped(int bytes);

  Object source_;
  Stream* str_;
  AbortCheck abortCheck_;
  void* abortData_;
  int sinceCheck_ = 0;
  bool stopped_ = false;
};

// The page contents `contents` (a stream, or an array of streams) with every stream read
// through a StopAwareStream; anything else is returned as it is.
Object StopAwareContents(Object contents, XRef* xref, AbortCheck abortCheck, void* abortData);

}  // namespace pdfkit
