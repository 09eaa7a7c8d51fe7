#include "engine/pdfkit/pdf_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "Catalog.h"
#include "Dict.h"
#include "Object.h"
#include "PDFDoc.h"
#include "PDFDocEncoding.h"
#include "Page.h"
#include "Stream.h"
#include "XRef.h"
#include "engine/pdfkit/page_display.h"
#include "goo/gfile.h"
#include "platform/utf8_text.h"

namespace pdfkit {
namespace {

std::optional<GooString> OptionalPassword(const GooString* password) {
  if (!password) return std::nullopt;
  return GooString(password);
}

// A password typed as UTF-8 in the byte form that encryption revisions 2 to 4 check: one
// PDFDocEncoding byte a character. None when that form is the same bytes (plain ASCII),
// the text is no UTF-8, or a character has no such byte.
std::optional<GooString> PdfDocEncodedPassword(const GooString* password) {
  if (!password) return std::nullopt;
  const std::string& text = password->toStr();
  if (!platform::IsValidUtf8(text)) return std::nullopt;
  std::string encoded;
  for (const char32_t c : platform::DecodeUtf8(text)) {
    const Unicode* end = pdfDocEncoding + 256;
    const Unicode* entry = std::find(pdfDocEncoding + 1, end, static_cast<Unicode>(c));
    if (entry == end) return std::nullopt;
    encoded.push_back(static_cast<char>(entry - pdfDocEncoding));
  }
  if (encoded == text) return std::nullopt;
  return GooString(encoded);
}

// A descriptor for reading a regular file, or -1. Anything else (a folder, a FIFO, a
// device) does not open as a document; O_NONBLOCK keeps a FIFO without a writer from
// holding the caller.
int OpenReadOnly(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// poppler refuses a page whose contents or annotation list has the wrong type or whose
// list holds more than 10000 entries, and with it every later page.
bool IsUsablePage(const Object& page) {
  const Object& contents = page.dictLookupNF("Contents");
  const Object& annotations = page.dictLookupNF("Annots");
  if (!(contents.isRef() || contents.isArray() || contents.isNull())) return false;
  if (!(annotations.isRef() || annotations.isArray() || annotations.isNull())) return false;
  const Object list = annotations.fetch(page.getDict()->getXRef());
  return list.isNull() || (list.isArray() && list.arrayGetLength() <= 10000);
}

// The object numbers of the first `count` pages, in page order, found by walking the
// page tree's references the way poppler's page cache walks it (same loop, type and
// count checks, so the same pages), without building a page object for each.
std::vector<int> PageObjectNumbers(XRef* xref, int count) {
  std::vector<int> pages;
  const Object catalog = xref->getCatalog();
  if (!catalog.isDict() || count <= 0) return pages;
  const Object& rootRef = catalog.dictLookupNF("Pages");
  if (!rootRef.isRef() || rootRef.getRefNum() < 0 || rootRef.getRefNum() >= xref->getNumObjects())
    return pages;
  Object root = catalog.dictLookup("Pages");
  if (!root.isDict()) return pages;
  // A single page in place of the tree: poppler counts it as the only page.
  if (root.dictIs("Page") && !root.dictLookup("Count").isNum()) return {rootRef.getRefNum()};

  struct Node {
    Object kids;
    int object;
    int next = 0;
  };
  std::vector<Node> path;
  path.push_back({root.dictLookup("Kids"), rootRef.getRefNum()});
  while (!path.empty() && pages.size() < static_cast<size_t>(count)) {
    Node& node = path.back();
    if (!node.kids.isArray()) break;
    if (node.next >= node.kids.arrayGetLength()) {
      path.pop_back();
      if (!path.empty()) ++path.back().next;
      continue;
    }
    const Object& kidRef = node.kids.arrayGetNF(node.next);
    if (!kidRef.isRef()) break;
    const int object = kidRef.getRefNum();
    if (std::any_of(path.begin(), path.end(), [object](const Node& n) { return n.object == object; })) {
      ++node.next;  // a loop back to an ancestor: poppler skips the kid
      continue;
    }
    Object kid = node.kids.arrayGet(node.next);
    if (kid.isDict("Page") || (kid.isDict() && !kid.getDict()->hasKey("Kids"))) {
      if (!IsUsablePage(kid)) break;
      pages.push_back(object);
      ++node.next;
    } else if (kid.isDict()) {
      path.push_back({kid.dictLookup("Kids"), object});
    } else {
      ++node.next;
    }
  }
  return pages;
}

}  // namespace

CPdfDocument::CPdfDocument(std::unique_ptr<GooString> fileName, const GooString* ownerPassword,
                           const GooString* userPassword, void* guiData, int openMode, int* progressOut)
    : openMode_(openMode), progressOut_(progressOut), fileName_(std::move(fileName)), guiData_(guiData) {
  SetProgress(3);
  try {
    Open(ownerPassword, userPassword);
  } catch (const std::bad_alloc&) {
    // poppler raises std::bad_alloc on some paths; the open fails, the program goes on.
    Fail(kPdfErrorDamaged);
  }
}

CPdfDocument::~CPdfDocument() = default;

void CPdfDocument::Open(const GooString* ownerPassword, const GooString* userPassword) {
  if (!fileName_ || !OpenFile()) {
    Fail(kPdfErrorOpenFile);
    return;
  }
  ReadHeaderVersion();

  OpenPdfDoc(OptionalPassword(ownerPassword), OptionalPassword(userPassword));
  if (!doc_->isOk() && doc_->getErrorCode() == kPdfErrorEncrypted) {
    // Revisions 2 to 4 take passwords as PDFDocEncoding bytes, while a password typed here
    // is UTF-8; the bytes as given were tried first, so that form keeps working.
    std::optional<GooString> owner = PdfDocEncodedPassword(ownerPassword);
    std::optional<GooString> user = PdfDocEncodedPassword(userPassword);
    if (owner || user) {
      OpenPdfDoc(owner ? std::move(owner) : OptionalPassword(ownerPassword),
                 user ? std::move(user) : OptionalPassword(userPassword));
    }
  }
  if (!doc_->isOk()) {
    const int code = doc_->getErrorCode();
    if (code == kPdfErrorEncrypted || code == kPdfErrorBadCatalog) SetProgress(5);
    if (code == kPdfErrorBadCatalog) SetProgress(7);
    Fail(code == kPdfErrorNone ? kPdfErrorDamaged : code);
    return;
  }
  SetProgress(5);
  SetProgress(7);

  // poppler opens a document whose page tree yields nothing; it has nothing to convert.
  if (doc_->getNumPages() <= 0) {
    Fail(kPdfErrorDamaged);
    return;
  }
  if (openMode_ != 1 && !WalkPages()) {
    Fail(kPdfErrorDamaged);
    return;
  }
  ok_ = true;
}

void CPdfDocument::OpenPdfDoc(std::optional<GooString> ownerPassword, std::optional<GooString> userPassword) {
  doc_.reset();
  // poppler reads the cross-reference table (rebuilding it by scanning the file when it
  // is broken), checks the passwords and reads the catalog; the stream becomes its own.
  // The stream stays ours until PDFDoc's constructor has returned: when it throws,
  // nothing else would free it.
  auto stream = std::make_unique<FileStream>(file_.get(), 0, false, file_->size(), Object(objNull));
  doc_ = std::make_unique<PDFDoc>(stream.get(), std::move(ownerPassword), std::move(userPassword), guiData_);
  stream.release();
}

bool CPdfDocument::OpenFile() {
  // Read access is all a conversion needs; the user's file is never opened writable.
  // Only the name given: on a file system that tells case apart, the same name in
  // another case is another file.
  const int fd = OpenReadOnly(fileName_->toStr());
  if (fd < 0) return false;
  file_ = GooFile::open(fd);  // owns fd from here on
  return file_ != nullptr;
}

void CPdfDocument::ReadHeaderVersion() {
  pdfVersion_ = 0;
  char header[1024];
  const int length = file_->read(header, sizeof header, 0);
  if (length < 5) return;
  for (int i = 0; i + 5 <= length && i <= 1018; ++i) {
    if (std::memcmp(header + i, "%PDF-", 5) != 0) continue;
    std::string_view version(header + i + 5, header + length);
    version = version.substr(0, version.find_first_of(" \t\r\n"));
    // A decimal point whatever the process's locale says.
    double value = 0;
    if (std::from_chars(version.data(), version.data() + version.size(), value).ec == std::errc()) {
      pdfVersion_ = value;
    }
    return;
  }
}

bool CPdfDocument::WalkPages() {
  XRef* xref = doc_->getXRef();
  const int n = xref->getNumObjects() + 1;
  if (n <= 0) return false;
  pageObjectFlags_.assign(static_cast<size_t>(n) + 1, 0);
  const int count = doc_->getCatalog()->getNumPages();
  const std::vector<int> pageObjects = PageObjectNumbers(xref, count);
  const double step = count * 0.125;
  double nextMark = step;
  for (int i = 1; i <= count; ++i) {
    if (const size_t index = static_cast<size_t>(i) - 1; index < pageObjects.size()) {
      if (const int object = pageObjects[index]; object >= 0 && object <= n) pageObjectFlags_[object] = 1;
    }
    if (progressOut_ && (step <= 1.0 || i >= static_cast<int>(nextMark))) {
      AddProgress();
      nextMark += step;
    }
  }
  return true;
}

void CPdfDocument::SetProgress(int value) {
  if (progressOut_) *progressOut_ = value;
}

void CPdfDocument::AddProgress() {
  if (progressOut_) ++*progressOut_;
}

void CPdfDocument::Fail(int errorCode) {
  ok_ = false;
  errorCode_ = errorCode;
  pageObjectFlags_.clear();
  doc_.reset();
  file_.reset();
}

int CPdfDocument::GetPageCount() const { return ok_ ? doc_->getNumPages() : 0; }

Page* CPdfDocument::GetPage(int page) const {
  if (!ok_ || page < 1 || page > GetPageCount()) return nullptr;
  Page* p = doc_->getPage(page);
  return p && p->isOk() ? p : nullptr;
}

Catalog* CPdfDocument::GetCatalog() const { return ok_ ? doc_->getCatalog() : nullptr; }

XRef* CPdfDocument::GetXRef() const { return ok_ ? doc_->getXRef() : nullptr; }

bool CPdfDocument::DrawPage(OutputDev* out, int page, double hDPI, double vDPI, int rotate, bool useMediaBox,
                            bool crop, bool printing, AbortCheck abortCheck, void* abortData) {
  // poppler silently draws nothing for a page it cannot read; callers must know.
  if (!out || !GetPage(page)) return false;
  DisplayPage(doc_.get(), GetPage(page), out, hDPI, vDPI, rotate, useMediaBox, crop, PageSlice{}, printing,
              abortCheck, abortData);
  return true;
}

bool CPdfDocument::DrawPageSlice(OutputDev* out, int page, double hDPI, double vDPI, int rotate,
                                 bool useMediaBox, bool crop, bool printing, int sliceWidth, int sliceHeight,
                                 AbortCheck abortCheck, void* abortData) {
  if (!out || !GetPage(page)) return false;
  DisplayPage(doc_.get(), GetPage(page), out, hDPI, vDPI, rotate, useMediaBox, crop,
              PageSlice{0, 0, sliceWidth, sliceHeight}, printing, abortCheck, abortData);
  return true;
}

bool CPdfDocument::DrawPages(OutputDev* out, int firstPage, int lastPage, double hDPI, double vDPI,
                             int rotate, bool useMediaBox, bool crop, bool printing, AbortCheck abortCheck,
                             void* abortData) {
  bool allDrawn = true;
  for (int page = firstPage; page <= lastPage; ++page) {
    if (abortCheck && abortCheck(abortData)) return false;
    allDrawn &= DrawPage(out, page, hDPI, vDPI, rotate, useMediaBox, crop, printing, abortCheck, abortData);
  }
  return allDrawn;
}

}  // namespace pdfkit
