// Codes shared by the image interface, the image job and the image writer: output formats,
// colour depths, TIFF compression, JPEG coding modes and watermark positions.
#pragma once

// Output formats (IMG_OPT_FORMAT). Any other code acts as IMG_FMT_BMP.
inline constexpr int IMG_FMT_BMP = 1;
inline constexpr int IMG_FMT_EMF = 2;
inline constexpr int IMG_FMT_WMF = 3;
inline constexpr int IMG_FMT_JPG = 4;
inline constexpr int IMG_FMT_PNG = 5;
inline constexpr int IMG_FMT_GIF = 6;
inline constexpr int IMG_FMT_TIF = 7;
inline constexpr int IMG_FMT_PCX = 8;
inline constexpr int IMG_FMT_TGA = 9;
inline constexpr int IMG_FMT_JP2 = 10;
inline constexpr int IMG_FMT_RAS = 11;
inline constexpr int IMG_FMT_JPC = 12;

// Colour depths in bits per pixel (IMG_OPT_COLOR_BITS); grey output is the separate
// IMG_OPT_GRAYSCALE flag.
inline constexpr int IMG_BITS_1 = 1;
inline constexpr int IMG_BITS_4 = 4;
inline constexpr int IMG_BITS_8 = 8;
inline constexpr int IMG_BITS_24 = 24;

// TIFF compression choices (IMG_OPT_TIFF_COMPRESSION); they also pick the GIF coding.
inline constexpr int IMG_TIFF_NONE = 0;
inline constexpr int IMG_TIFF_LZW = 1;
inline constexpr int IMG_TIFF_JPEG = 2;
inline constexpr int IMG_TIFF_PACKBITS = 3;
inline constexpr int IMG_TIFF_CCITT4 = 4;
inline constexpr int IMG_TIFF_CCITT3 = 5;
inline constexpr int IMG_TIFF_RLE = 6;
inline constexpr int IMG_TIFF_AUTO = 19999;

// JPEG coding modes (IMG_OPT_JPEG_MODE); any other value means progressive.
inline constexpr int IMG_JPEG_PROGRESSIVE = 1;
inline constexpr int IMG_JPEG_BASELINE = 2;
inline constexpr int IMG_JPEG_OPTIMIZED = 3;

// Watermark positions (ImgSetTextStamp); any other value acts as IMG_STAMP_TOP_LEFT.
inline constexpr int IMG_STAMP_TOP_LEFT = 1;
inline constexpr int IMG_STAMP_TOP_CENTER = 2;
inline constexpr int IMG_STAMP_TOP_RIGHT = 3;
inline constexpr int IMG_STAMP_RIGHT_CENTER = 4;
inline constexpr int IMG_STAMP_BOTTOM_RIGHT = 5;
inline constexpr int IMG_STAMP_BOTTOM_CENTER = 6;
inline constexpr int IMG_STAMP_BOTTOM_LEFT = 7;
inline constexpr int IMG_STAMP_LEFT_CENTER = 8;
inline constexpr int IMG_STAMP_CENTER = 9;
