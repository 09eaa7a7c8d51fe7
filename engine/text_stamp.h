// The text watermark of a job, as one record from ImgSetTextStamp through the image job
// to the writer that draws it.
#pragma once

#include <string>

#include "engine/image_api.h"

namespace engine {

// Filled by ImgSetTextStamp (the job keeps the limits IMG_MAX_STAMP_TEXT and
// IMG_MAX_FONT_FACE), drawn on every page while `on` is 1.
struct TextStamp {
  int on = 0;
  std::string text;                // UTF-8, at most IMG_MAX_STAMP_TEXT characters
  std::string fontFace = "Arial";  // at most IMG_MAX_FONT_FACE characters
  int size = 16;                   // font height in pixels
  int colour = 255;                // Windows colour value: red in the low byte, then green, blue
  int weight = 400;                // 400 normal, 700 bold
  int italic = 0;                  // non-zero: italic
  int underline = 0;               // non-zero: underlined
  int position = IMG_STAMP_TOP_LEFT;
  int dx = 0;         // pixels added to the position's x
  int dy = 0;         // pixels added to the position's y
  int textWidth = 0;  // the text's size in pixels as the caller measured it
  int textHeight = 0;
};

}  // namespace engine
