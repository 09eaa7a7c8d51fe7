// The text extraction driver: the text of a page range of one PDF document to a file.
#pragma once

namespace textengine {

// Asked while a run draws its pages; answering 2 stops the run.
using CancelQuery = int (*)();

// Runs one extraction with a pdftotext-style command line:
//   argv[1] the PDF file, argv[2] the text file (optional: named after the PDF), and
//   the options of DriverOptionTable anywhere. argv[0] is not read.
// Every run starts from the options' defaults. The vector's entries are reordered (the
// options are taken out) but neither freed nor kept. `pageNumberOut`, when not null,
// receives the 1-based number of each page as it starts and keeps the last one.
//
// `cancelQuery`, when not null, is asked every few drawing operations, before each page
// and once more right before the text file takes its name; answering 2 stops the run with
// 3 (TXT_EXIT_CANCELLED), whatever its last page did, and the text file is not written.
//
// Returns a TXT_EXIT_ code: 0 written; 1 the PDF did not open; 2 the text file could
// not be written (also a write that failed on the way, or a text file that is the PDF
// itself); 3 stopped; 99 bad arguments, a version or usage request (written to standard
// error), or an unknown text encoding. Running out of memory inside the kit ends the
// run with 1 while opening the document, with 2 later, and 99 before; the run releases
// all it made either way.
//
// Holds the kit's shared set-up for the run and sets the run's text encoding on it (see
// KitGlobalsScope): runs must not overlap each other; image jobs may run on other threads
// meanwhile.
int ExtractTextMain(int argc, char* argv[], int* pageNumberOut, CancelQuery cancelQuery = nullptr);

}  // namespace textengine
