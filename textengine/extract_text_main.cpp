#include "textengine/extract_text_main.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "GlobalParams.h"
#include "XRef.h"
#include "engine/pdfkit/kit_config.h"
#include "engine/pdfkit/pdf_document.h"
#include "textengine/driver_options.h"
#include "textengine/html_meta.h"
#include "textengine/kit_globals_scope.h"
#include "textengine/text_api.h"
#include "textengine/text_extraction_device.h"

namespace textengine {
namespace {

EndOfLineKind KitEndOfLine(pdfkit::EndOfLine eol) {
  switch (eol) {
    case pdfkit::EndOfLine::kDos:
      return eolDOS;
    case pdfkit::EndOfLine::kMac:
      return eolMac;
    default:
      return eolUnix;
  }
}

// The PDF file name without a final ".pdf" or ".PDF", plus ".html" or ".txt".
std::string DefaultTextFileName(const std::string& pdfFile, bool html) {
  std::string base = pdfFile;
  if (base.ends_with(".pdf") || base.ends_with(".PDF")) base.resize(base.size() - 4);
  return base + (html ? ".html" : ".txt");
}

// Closes a file unless it is standard output.
struct FileCloser {
  void operator()(FILE* file) const {
    if (file != stdout) std::fclose(file);
  }
};
using OutputFile = std::unique_ptr<FILE, FileCloser>;

OutputFile OpenOutput(const std::string& name, const char* mode) {
  return OutputFile(name == "-" ? stdout : std::fopen(name.c_str(), mode));
}

// A given password, even an empty one, as the kit's text; none when not given.
std::unique_ptr<GooString> KitText(const std::optional<std::string>& text) {
  return text ? std::make_unique<GooString>(*text) : nullptr;
}

// The run after the arguments are parsed. `failure` tells the caller which code an
// exception at the current step stands for.
int Extract(const DriverOptions& options, const std::string& pdfFile, const char* textFileArg,
            int* pageNumberOut, int& failure) {
  const bool physicalLayout = options.physicalLayout || options.fixedPitch != 0;

  KitGlobalsScope globals;
  const pdfkit::KitConfig config = pdfkit::LoadKitConfig(options.configFile.value_or(""));
  GlobalParams& params = globals.params();
  params.setErrQuiet(true);  // the kit's diagnostics go nowhere in this system
  const bool encodingGiven = options.textEncoding && !options.textEncoding->empty();
  globals.SetTextEncoding(encodingGiven ? *options.textEncoding : config.textEncoding);
  EndOfLineKind endOfLine = KitEndOfLine(config.endOfLine);
  if (options.endOfLine && !options.endOfLine->empty()) {
    if (auto eol = pdfkit::EndOfLineFromName(*options.endOfLine)) {
      endOfLine = KitEndOfLine(*eol);
    } else {
      std::fputs("Bad '-eol' value on command line\n", stderr);
    }
  }
  const bool pageBreaks = config.pageBreaks && !options.noPageBreaks;

  const UnicodeMap* unicodeMap = params.getTextEncoding();
  if (!unicodeMap) return TXT_EXIT_ARGS;  // "Couldn't get text encoding"

  failure = TXT_EXIT_OPEN;
  std::unique_ptr<pdfkit::CPdfDocument> document;
  {
    std::unique_ptr<GooString> ownerPassword = KitText(options.ownerPassword);
    std::unique_ptr<GooString> userPassword = KitText(options.userPassword);
    document = std::make_unique<pdfkit::CPdfDocument>(std::make_unique<GooString>(pdfFile),
                                                      ownerPassword.get(), userPassword.get());
  }
  if (!document->IsOk()) return TXT_EXIT_OPEN;

  failure = TXT_EXIT_OUTPUT;
  const std::string textFile = textFileArg ? textFileArg : DefaultTextFileName(pdfFile, options.htmlMeta);
  const int pageCount = document->GetPageCount();
  const int firstPage = options.firstPage < 1 ? 1 : options.firstPage;
  const int lastPage = options.lastPage < 1 || options.lastPage > pageCount ? pageCount : options.lastPage;

  if (options.htmlMeta) {
    OutputFile head = OpenOutput(textFile, "wb");
    if (!head) return TXT_EXIT_OUTPUT;  // "Couldn't open text file '...'"
    std::fputs("<html>\n<head>\n", head.get());
    Object info = document->GetXRef()->getDocInfo();
    if (info.isDict()) WriteInfoEntries(head.get(), info.getDict(), unicodeMap);
    std::fputs("</head>\n<body>\n<pre>\n", head.get());
  }

  {
    TextExtractionDevice device(textFile.c_str(), physicalLayout, options.fixedPitch, options.rawOrder,
                                options.htmlMeta);
    if (!device.isOk()) return TXT_EXIT_OUTPUT;
    device.setTextEOL(endOfLine);
    device.setTextPageBreaks(pageBreaks);
    device.pageNumberOut = pageNumberOut;
    if (firstPage <= lastPage) {
      // A page that cannot be read adds no text; the others still do.
      document->DrawPages(&device, firstPage, lastPage, 72, 72, 0, /*useMediaBox=*/false, /*crop=*/true,
                          /*printing=*/false);
    }
  }

  if (options.htmlMeta) {
    OutputFile tail = OpenOutput(textFile, "ab");
    if (!tail) return TXT_EXIT_OUTPUT;
    std::fputs("</pre>\n</body>\n</html>\n", tail.get());
  }
  return TXT_EXIT_OK;
}

}  // namespace

int ExtractTextMain(int argc, char* argv[], int* pageNumberOut) {
  int failure = TXT_EXIT_ARGS;
  try {
    DriverOptions options;
    auto table = DriverOptionTable(options);
    const bool parsed = platform::ParseOptions(table, argc, argv);
    if (!parsed || argc < 2 || argc > 3 || options.printVersion || options.printHelp) {
      std::fputs(DriverBanner(options.printVersion).c_str(), stderr);
      return TXT_EXIT_ARGS;
    }
    return Extract(options, argv[1], argc == 3 ? argv[2] : nullptr, pageNumberOut, failure);
  } catch (...) {
    // Out of memory inside the kit (or a kit failure of that kind): everything the run
    // made has been released on the way out.
    return failure;
  }
}

}  // namespace textengine
