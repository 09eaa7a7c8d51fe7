// The PDF document both engines open: poppler's PDFDoc over a file we open ourselves.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "goo/GooString.h"

class Catalog;
class GooFile;
class OutputDev;
class PDFDoc;
class Page;
class XRef;

namespace pdfkit {

// Why an open failed (CPdfDocument::GetErrorCode). Other values come straight from
// poppler's cross-reference reader.
enum PdfOpenError {
  kPdfErrorNone = 0,
  kPdfErrorOpenFile = 1,    // no regular file of that name can be opened for reading
  kPdfErrorBadCatalog = 2,  // the catalog cannot be read
  kPdfErrorDamaged = 3,     // damaged, not a PDF, no pages, or out of memory while opening
  kPdfErrorEncrypted = 4,   // encrypted and the passwords were refused
};

// Returns true to stop drawing a page (poppler's abort check).
using AbortCheck = bool (*)(void* data);

// One open PDF document.
//
// The constructor does the whole open; afterwards IsOk() tells whether it worked and
// GetErrorCode() why not. A document that is not ok is only asked for its error code
// and destroyed. The file is opened read-only and stays open for the document's life.
//
// Precondition: a KitGlobalsHold is alive from before construction until after the
// document is destroyed (the page renderer and the text run each keep one).
// Owns the poppler document, the stream and the file. One thread at a time.
// Never throws: running out of memory while opening gives kPdfErrorDamaged.
class CPdfDocument {
 public:
  // fileName is taken over; the passwords stay the caller's (null: none). A password
  // refused as given is tried once more in PDFDocEncoding when it is UTF-8 text with
  // characters beyond ASCII (revisions 2 to 4 compare those bytes).
  // openMode 1 skips the page walk; 0 opens fully.
  // progressOut, when given, receives 3, then 5 and 7 once the cross-reference table
  // and the catalog are read, then one increment per page for up to 8 pages, 8 in all
  // for longer documents. guiData is handed to poppler unchanged.
  CPdfDocument(std::unique_ptr<GooString> fileName, const GooString* ownerPassword,
               const GooString* userPassword, void* guiData = nullptr, int openMode = 0,
               int* progressOut = nullptr);
  ~CPdfDocument();
  CPdfDocument(const CPdfDocument&) = delete;
  CPdfDocument& operator=(const CPdfDocument&) = delete;

  bool IsOk() const { return ok_; }
  int GetErrorCode() const { return errorCode_; }

  // Version from the "%PDF-" header; 0 without a header.
  double GetPdfVersion() const { return pdfVersion_; }
  const GooString* GetFileName() const { return fileName_.get(); }
  int GetOpenMode() const { return openMode_; }

  // Indexed by object number; 1 marks a page object. Empty with open mode 1 or when
  // the open failed.
  const std::vector<int>& GetPageObjectFlags() const { return pageObjectFlags_; }

  // 0 when the document is not ok.
  int GetPageCount() const;
  // Null when the document is not ok, the number is outside 1..GetPageCount(), or the
  // page's entry in the page tree is damaged. Owned by the document.
  Page* GetPage(int page) const;

  // poppler's objects, owned by the document; null when it is not ok.
  PDFDoc* GetPdfDoc() const { return ok_ ? doc_.get() : nullptr; }
  Catalog* GetCatalog() const;
  XRef* GetXRef() const;

  // Draws page (1-based) into the device. Returns false, drawing nothing, when the
  // page does not exist or cannot be read. Exceptions (std::bad_alloc) pass through.
  bool DrawPage(OutputDev* out, int page, double hDPI, double vDPI, int rotate, bool useMediaBox, bool crop,
                bool printing, AbortCheck abortCheck = nullptr, void* abortData = nullptr);
  // As DrawPage, but only the top-left sliceWidth x sliceHeight pixels of the page as
  // displayed: the raster is cut there, not scaled.
  bool DrawPageSlice(OutputDev* out, int page, double hDPI, double vDPI, int rotate, bool useMediaBox,
                     bool crop, bool printing, int sliceWidth, int sliceHeight,
                     AbortCheck abortCheck = nullptr, void* abortData = nullptr);
  // DrawPage for firstPage..lastPage in turn; false when any page failed to draw. The
  // abort check is also asked before each page; once it says stop, no further page starts.
  bool DrawPages(OutputDev* out, int firstPage, int lastPage, double hDPI, double vDPI, int rotate,
                 bool useMediaBox, bool crop, bool printing, AbortCheck abortCheck = nullptr,
                 void* abortData = nullptr);

 private:
  void Open(const GooString* ownerPassword, const GooString* userPassword);
  // Makes doc_ over a new stream on file_: poppler's whole open with these passwords.
  void OpenPdfDoc(std::optional<GooString> ownerPassword, std::optional<GooString> userPassword);
  bool OpenFile();
  void ReadHeaderVersion();
  bool WalkPages();
  void SetProgress(int value);
  void AddProgress();
  void Fail(int errorCode);

  std::vector<int> pageObjectFlags_;
  int openMode_;
  int* progressOut_;
  std::unique_ptr<GooString> fileName_;
  std::unique_ptr<GooFile> file_;
  void* guiData_;
  double pdfVersion_ = 0;
  std::unique_ptr<PDFDoc> doc_;  // owns the stream over file_; destroyed before file_
  bool ok_ = false;
  int errorCode_ = kPdfErrorNone;
};

}  // namespace pdfkit
