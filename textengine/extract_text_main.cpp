#include "textengine/extract_text_main.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "UnicodeMap.h"
#include "XRef.h"
#include "engine/pdfkit/kit_config.h"
#include "engine/pdfkit/pdf_document.h"
#include "platform/file_identity.h"
#include "textengine/driver_options.h"
#include "textengine/html_meta.h"
#include "textengine/kit_globals_scope.h"
#include "textengine/text_api.h"
#include "textengine/text_extraction_device.h"
#include "textengine/text_output_file.h"

namespace textengine {
namespace {

// What the cancel query answers to stop the run.
constexpr int kCancelAnswer = 2;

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

// The abort check of a run: asks the caller's cancel query until it once answers stop,
// and stops as well once the text file has failed (nothing more could be written).
struct RunStop {
  CancelQuery query;
  const TextOutputFile* output;
  bool cancelled = false;

  // Whether the caller asked to stop; the query is not asked again once it has said so.
  bool Asked() {
    if (!cancelled && query && query() == kCancelAnswer) cancelled = true;
    return cancelled;
  }

  static bool Check(void* data) {
    auto* self = static_cast<RunStop*>(data);
    return self->Asked() || self->output->Failed();
  }
};

// A given password, even an empty one, as the kit's text; none when not given.
std::unique_ptr<GooString> KitText(const std::optional<std::string>& text) {
  return text ? std::make_unique<GooString>(*text) : nullptr;
}

// The run after the arguments are parsed. `failure` tells the caller which code an
// exception at the current step stands for.
int Extract(const DriverOptions& options, const std::string& pdfFile, const char* textFileArg,
            int* pageNumberOut, CancelQuery cancelQuery, int& failure) {
  const bool physicalLayout = options.physicalLayout || options.fixedPitch != 0;

  KitGlobalsScope globals;
  const pdfkit::KitConfig config = pdfkit::LoadKitConfig(options.configFile.value_or(""));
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

  const UnicodeMap* unicodeMap = globals.TextEncoding();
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

  // Writing the document's own file would destroy it, whatever the spelling of the path.
  if (textFile != "-" && platform::IsSameFile(pdfFile, textFile)) return TXT_EXIT_OUTPUT;
  TextOutputFile output(textFile);
  if (!output.IsOpen()) return TXT_EXIT_OUTPUT;  // "Couldn't open text file '...'"
  if (options.htmlMeta) {
    output.Write("<html>\n<head>\n");
    Object info = document->GetXRef()->getDocInfo();
    if (info.isDict()) output.Write(InfoEntries(info.getDict(), unicodeMap));
    output.Write("</head>\n<body>\n<pre>\n");
  }

  RunStop stop{cancelQuery, &output};
  {
    // Inside <pre> the page text is escaped like the head, so it cannot change the page.
    TextExtractionDevice device(
        options.htmlMeta ? TextOutputFile::WriteEscapedText : TextOutputFile::WriteText, &output,
        physicalLayout, options.fixedPitch, options.rawOrder);
    if (!device.isOk()) return TXT_EXIT_OUTPUT;
    device.setTextEOL(endOfLine);
    device.setTextPageBreaks(pageBreaks);
    device.pageNumberOut = pageNumberOut;
    device.abortCheck = RunStop::Check;
    device.abortData = &stop;
    if (firstPage <= lastPage) {
      // A page that cannot be read adds no text; the others still do.
      document->DrawPages(&device, firstPage, lastPage, 72, 72, 0, /*useMediaBox=*/false, /*crop=*/true,
                          /*printing=*/false, RunStop::Check, &stop);
    }
  }
  if (stop.cancelled) return TXT_EXIT_CANCELLED;

  if (options.htmlMeta) output.Write("</pre>\n</body>\n</html>\n");
  const bool written = output.Close();
  // Asked once more right before the text takes its name: poppler reads some content to
  // its end without asking the abort check (a form's content of operands and no operator),
  // and a run stopped on such a page must not put its file over an earlier one when the
  // page ends.
  if (stop.Asked()) return TXT_EXIT_CANCELLED;
  if (!written || !output.Commit()) return TXT_EXIT_OUTPUT;
  return TXT_EXIT_OK;
}

}  // namespace

int ExtractTextMain(int argc, char* argv[], int* pageNumberOut, CancelQuery cancelQuery) {
  int failure = TXT_EXIT_ARGS;
  try {
    DriverOptions options;
    auto table = DriverOptionTable(options);
    const bool parsed = platform::ParseOptions(table, argc, argv);
    if (!parsed || argc < 2 || argc > 3 || options.printVersion || options.printHelp) {
      std::fputs(DriverBanner(options.printVersion).c_str(), stderr);
      return TXT_EXIT_ARGS;
    }
    return Extract(options, argv[1], argc == 3 ? argv[2] : nullptr, pageNumberOut, cancelQuery, failure);
  } catch (...) {
    // Out of memory inside the kit (or a kit failure of that kind): everything the run
    // made has been released on the way out.
    return failure;
  }
}

}  // namespace textengine
