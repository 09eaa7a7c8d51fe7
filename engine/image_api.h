// The image conversion engine's interface: open a PDF document, set options, convert pages
// to image files one at a time, close. Plain functions over an opaque handle.
//
// Threads: one thread at a time across all handles; a text job (textengine/text_api.h) may
// run on another thread meanwhile. Nothing throws across these functions; every failure is
// a result code. The functions have C linkage and take only C types; the constants are C++.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/image_constants.h"

// A positive value identifies an open image job; a negative value is a result code.
// As wide as a pointer.
using ImgHandle = std::intptr_t;
// The value argument of ImgSetOption; as wide as a pointer so that it can carry a
// callback's address (IMG_OPT_CANCEL_NOTIFY, IMG_OPT_CANCEL_QUERY).
using ImgOptionValue = std::intptr_t;
static_assert(sizeof(ImgHandle) == sizeof(void*) && sizeof(ImgOptionValue) == sizeof(void*));

// Result codes.
inline constexpr int IMG_OK = 1;
inline constexpr int IMG_ERR_FILE_OPEN = -2;  // no path, path too long, or the file does not open for reading
inline constexpr int IMG_ERR_DAMAGED = -3;    // the document does not open as a PDF
inline constexpr int IMG_ERR_PASSWORD = -4;   // encrypted and neither password accepted
// page out of range, not renderable, beyond the pixel budget, or an output size
// (IMG_OPT_WIDTH, IMG_OPT_HEIGHT) that gives an image beyond the imaging kit's limit
inline constexpr int IMG_ERR_PAGE = -5;
inline constexpr int IMG_ERR_CANCELLED = -6;  // the cancel query asked to stop (see IMG_OPT_CANCEL_QUERY)
inline constexpr int IMG_ERR_WRITE = -7;      // the page was rendered but its file was not written
inline constexpr int IMG_ERR_HANDLE = -10;    // no handle
inline constexpr int IMG_ERR_OPTION = -11;    // unknown option id, or a text longer than its field

// Option ids of ImgSetOption; each reads the argument named after it.
inline constexpr int IMG_OPT_OUTPUT_FOLDER = 1;      // text; "" or null ignored; resolved to a full path
inline constexpr int IMG_OPT_OUTPUT_NAME = 2;        // text; "" or null ignored; base name of output files
inline constexpr int IMG_OPT_ZOOM = 3;               // value; percent, clamped to 10..200
inline constexpr int IMG_OPT_BACKGROUND_COLOR = 4;   // value; handed to the writer, no effect on output
inline constexpr int IMG_OPT_FORMAT = 5;             // value; IMG_FMT_ code, anything else is BMP
inline constexpr int IMG_OPT_COLOR_BITS = 6;         // value; IMG_BITS_ depth
inline constexpr int IMG_OPT_DPI_X = 7;              // value; clamped to 72..600
inline constexpr int IMG_OPT_DPI_Y = 8;              // value; clamped to 72..600
inline constexpr int IMG_OPT_QUALITY = 9;            // value; JPEG / JPEG 2000 / TIFF-JPEG quality
inline constexpr int IMG_OPT_TIFF_COMPRESSION = 10;  // value; IMG_TIFF_ code (also picks the GIF coding)
inline constexpr int IMG_OPT_MULTIPAGE_TIFF = 11;    // value; non-zero: TIFF pages merged into one file
inline constexpr int IMG_OPT_GRAYSCALE = 12;         // value; non-zero: grey output
inline constexpr int IMG_OPT_WIDTH = 13;             // value; output width, kept only when > 0
inline constexpr int IMG_OPT_HEIGHT = 14;            // value; output height, kept only when > 0
inline constexpr int IMG_OPT_ROTATION = 15;          // value; clockwise degrees
inline constexpr int IMG_OPT_RENDER_TEXT = 16;       // value; 0 leaves ordinary text out of the page image
inline constexpr int IMG_OPT_JPEG_MODE = 30;         // value; IMG_JPEG_ mode
inline constexpr int IMG_OPT_RESERVED_40 = 40;       // value and pointer; kept when the value is non-zero
inline constexpr int IMG_OPT_CANCEL_NOTIFY = 91;     // value: address of a void(int); kept when non-zero
// value: address of an int(); kept when non-zero. Answering 2 stops the conversion: asked
// after every written page while IMG_OPT_CANCEL_NOTIFY is set too (the page is on disk), and
// while a page renders, every few drawing operations (also inside long fills and content
// without operators), once it is drawn and once it is encoded, right before it takes its
// file's name or stays in the merged TIFF file (the page is given up and writes no file; an
// earlier file of that name keeps its bytes). Either way
// ImgConvertPage returns IMG_ERR_CANCELLED and a set notify gets 0. It is called on the thread that converts,
// so it must only read a flag or the like.
inline constexpr int IMG_OPT_CANCEL_QUERY = 92;
inline constexpr int IMG_OPT_RESERVED_93 = 93;  // value; handed to the writer, no effect on output

// Longest texts the engine holds, in characters (UTF-8 sequences, not bytes); a longer
// text is refused, never cut.
inline constexpr std::size_t IMG_MAX_PATH = 259;
inline constexpr std::size_t IMG_MAX_PASSWORD = 127;
inline constexpr std::size_t IMG_MAX_NAME = 255;
inline constexpr std::size_t IMG_MAX_STAMP_TEXT = 255;
inline constexpr std::size_t IMG_MAX_FONT_FACE = 31;

extern "C" {

// Opens a PDF document; null passwords count as empty. A password may be given as UTF-8
// whatever the document's encryption (see pdfkit::CPdfDocument). Returns a handle (> 0), or
// IMG_ERR_FILE_OPEN, IMG_ERR_DAMAGED, IMG_ERR_PASSWORD (also for a password longer than
// IMG_MAX_PASSWORD). The output folder defaults to the PDF's folder and the base name to
// its file name without extension. The caller owns the handle until ImgCloseDocument.
ImgHandle ImgLoadDocument(const char* pdfPath, const char* ownerPassword, const char* userPassword);

// Renders a 1-based page and writes it as one file: folder + base name + "_%03d." + extension,
// or folder + name + "." + extension when name is given; with TIFF and IMG_OPT_MULTIPAGE_TIFF
// every page goes to folder + base name + ".tif" and name is ignored. Missing folders are
// created. Returns IMG_OK, IMG_ERR_PAGE (nothing written), IMG_ERR_WRITE (rendered, file not
// written, no partial file left; also for a name holding a '/', a path longer than
// IMG_MAX_PATH, or a path that leads to the open document's own file, which is never
// replaced), IMG_ERR_CANCELLED (the cancel query returned 2: while the page rendered or
// was encoded, then nothing is written, or after the page was written) or IMG_ERR_HANDLE.
// The handle stays usable after any failure.
int ImgConvertPage(ImgHandle h, int page, const char* name);

// Closes the document and destroys the job; a merged TIFF file is complete only after this.
// Returns IMG_OK, or IMG_ERR_HANDLE for a handle that is not open.
int ImgCloseDocument(ImgHandle h);

// Sets option id (IMG_OPT_) from text, value or pointer as the option says. Returns IMG_OK
// also when the option ignores the value; IMG_ERR_HANDLE for a handle that is not open
// (before the id is looked at); IMG_ERR_OPTION for an unknown id, a folder or base name
// too long for the engine, or a base name holding a '/' (nothing changes then).
int ImgSetOption(ImgHandle h, int id, const char* text, ImgOptionValue value, void* pointer);

// Number of pages of the open document, or IMG_ERR_HANDLE.
int ImgGetPageCount(ImgHandle h);

// Turns the watermark on and fills it: the text is kept when null or empty, a null or empty
// face becomes "Arial", every other value is stored unchanged. Returns IMG_OK, IMG_ERR_HANDLE,
// or IMG_ERR_OPTION for a text or face longer than its field (nothing changes then).
int ImgSetTextStamp(ImgHandle h, const char* text, const char* fontName, int size, int colour, int weight,
                    int italic, int underline, int position, int dx, int dy, int textWidth, int textHeight);

}  // extern "C"
