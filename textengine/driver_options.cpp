/*
 * Builds the driver's option table, whose entries point into a DriverOptions object so that
 * parsing writes straight into its fields. The banner reuses the same table only to format the
 * usage text.
 */
#include "textengine/driver_options.h"

namespace textengine {

// Each string option is wrapped in TextTarget with the longest value it takes: 127 for the
// encoding and the passwords, 15 for end-of-line and 255 for the configuration file. The returned
// pointers refer to `o`, so `o` must outlive the table.
std::array<platform::OptionSpec, kDriverOptionCount> DriverOptionTable(DriverOptions& o) {
  using platform::TextTarget;
  return {{
      {"-f", &o.firstPage, "first page to convert"},
      {"-l", &o.lastPage, "last page to convert"},
      {"-layout", &o.physicalLayout, "maintain original physical layout"},
      {"-fixed", &o.fixedPitch, "assume fixed-pitch (or tabular) text"},
      {"-raw", &o.rawOrder, "keep strings in content stream order"},
      {"-htmlmeta", &o.htmlMeta, "generate a simple HTML file, including the meta information"},
      {"-enc", TextTarget{&o.textEncoding, 127}, "output text encoding name"},
      {"-eol", TextTarget{&o.endOfLine, 15}, "output end-of-line convention (unix, dos, or mac)"},
      {"-nopgbrk", &o.noPageBreaks, "don't insert page breaks between pages"},
      {"-opw", TextTarget{&o.ownerPassword, kMaxPasswordLength}, "owner password (for encrypted files)"},
      {"-upw", TextTarget{&o.userPassword, kMaxPasswordLength}, "user password (for encrypted files)"},
      {"-q", &o.quiet, "don't print any messages or errors"},
      {"-cfg", TextTarget{&o.configFile, 255}, "configuration file to use in place of .xpdfrc"},
      {"-v", &o.printVersion, "print copyright and version info"},
      {"-h", &o.printHelp, "print usage information"},
      {"-help", &o.printHelp, "print usage information"},
      {"--help", &o.printHelp, "print usage information"},
      {"-?", &o.printHelp, "print usage information"},
  }};
}

std::string DriverBanner(bool versionOnly) {
  std::string banner = "pdftotext version 1.00\n" + std::string(15, ' ') + "\n";
  if (!versionOnly) {
    // The table needs some object to point into, and a throwaway one lets the usage be formatted
    // without touching a run's parsed options.
    DriverOptions unused;
    banner += platform::FormatUsage("pdftotext", "<PDF-file> [<text-file>]", DriverOptionTable(unused));
  }
  return banner;
}

}  // namespace textengine
