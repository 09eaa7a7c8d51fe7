/*
 * Encodes drawing calls as binary metafile records and appends each one to a stream as soon as it
 * is made. Bytes lays out little-endian fields, EmfRecord and WmfRecord frame them with each
 * format's size field, and Write appends them while counting records, bytes and the largest
 * record. Pens and brushes get handles that only grow, plus slots in the object table that are
 * used again. The header goes out first with blank totals; Close writes the end record and then
 * seeks back to fill in the totals. Once any step fails, ok_ stays false, later records are
 * dropped and Close reports failure.
 */
#include "platform/metafile_recorder.h"

#include <algorithm>
#include <limits>

#include "platform/staged_file.h"

namespace platform {

namespace {

// Enhanced metafile record types.
constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_SETSTRETCHBLTMODE = 21;
constexpr uint32_t EMR_SELECTOBJECT = 37;
constexpr uint32_t EMR_CREATEPEN = 38;
constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr uint32_t EMR_DELETEOBJECT = 40;
constexpr uint32_t EMR_RECTANGLE = 43;
constexpr uint32_t EMR_STRETCHDIBITS = 81;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kEmfHeaderBytes = 108;       // with both header extensions

// Classic metafile record functions.
constexpr uint16_t META_EOF = 0x0000;
constexpr uint16_t META_SETSTRETCHBLTMODE = 0x0107;
constexpr uint16_t META_SELECTOBJECT = 0x012D;
constexpr uint16_t META_DELETEOBJECT = 0x01F0;
constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t META_RECTANGLE = 0x041B;
constexpr uint16_t META_STRETCHDIB = 0x0F43;
constexpr uint32_t kWmfHeaderBytes = 18;

constexpr uint32_t kBrushSolid = 0;  // BS_SOLID

// Fields go out low byte first: U16 keeps the low 16 bits of its argument, and U32 writes the low
// half then the high half, so U32(0x11223344) gives the bytes 44 33 22 11.
class Bytes {
 public:
  Bytes& U16(uint32_t v) {
    data.push_back(uint8_t(v));
    data.push_back(uint8_t(v >> 8));
    return *this;
  }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& I32(int32_t v) { return U32(uint32_t(v)); }
  Bytes& Rect(const MetaRect& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
  Bytes& Raw(const uint8_t* p, size_t n) {
    data.insert(data.end(), p, p + n);
    return *this;
  }
  std::vector<uint8_t> data;
};

// An enhanced record: type, size (patched here), then the parameters.
std::vector<uint8_t> EmfRecord(uint32_t type, Bytes params) {
  Bytes r;
  // The size also counts the 8 bytes of type and size, so a rectangle's 16 bytes of parameters
  // make a 24-byte record.
  r.U32(type).U32(uint32_t(8 + params.data.size()));
  r.data.insert(r.data.end(), params.data.begin(), params.data.end());
  return std::move(r.data);
}

// A classic record: size in 16-bit words, function, then the parameters.
std::vector<uint8_t> WmfRecord(uint16_t function, Bytes params) {
  Bytes r;
  // The 6 fixed bytes are the 32-bit size and the 16-bit function; a rectangle's four 16-bit
  // parameters give (6 + 8) / 2 = 7 words.
  r.U32(uint32_t((6 + params.data.size()) / 2)).U16(function);
  r.data.insert(r.data.end(), params.data.begin(), params.data.end());
  return std::move(r.data);
}

// Classic records hold coordinates and widths in 16 bits, so values outside -32768 to 32767 cannot
// be recorded.
bool FitsInt16(int v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

}  // namespace

MetafileRecorder::MetafileRecorder(Kind kind, std::FILE* file) : kind_(kind), file_(file) {
  // Enhanced metafiles reserve object index 0 for the picture itself.
  if (kind_ == Kind::Enhanced) slots_.push_back(true);
}

MetafileRecorder::~MetafileRecorder() {
  if (file_ != nullptr) std::fclose(file_);  // an unclosed recording: its stream only
}

std::unique_ptr<MetafileRecorder> MetafileRecorder::CreateEnhanced(int fd, const MetaRect& frame,
                                                                   const std::string& description,
                                                                   const ScreenMetrics& reference) {
  std::FILE* file = OpenStream(fd, "w+b");
  if (file == nullptr) return nullptr;
  std::unique_ptr<MetafileRecorder> recorder(new MetafileRecorder(Kind::Enhanced, file));
  // The header is written now for its place and completed by Close.
  Bytes desc;
  // Each byte of the description, its '\0's included, becomes one 16-bit character, and the count
  // is of those characters; padding to 4 bytes keeps the following records aligned.
  for (unsigned char c : description) desc.U16(c);
  const uint32_t descChars = uint32_t(description.size());
  while (desc.data.size() % 4 != 0) desc.data.push_back(0);
  Bytes h;
  // The bounds sit at byte 8, after the record's type and size, and the counts at byte 48 (8 + 16
  // + 16 + 4 + 4); Close seeks to these offsets.
  h.Rect(MetaRect{}).Rect(frame).U32(kEmfSignature).U32(0x00010000);
  h.U32(0).U32(0);  // nBytes, nRecords: Close
  h.U16(0).U16(0);  // nHandles: Close; reserved
  // The fixed fields make 100 bytes of parameters, or 108 with the type and size, so the
  // description starts right after them, at kEmfHeaderBytes.
  h.U32(descChars).U32(descChars ? kEmfHeaderBytes : 0).U32(0);
  h.I32(reference.widthPixels).I32(reference.heightPixels);
  h.I32(reference.widthMillimetres).I32(reference.heightMillimetres);
  h.U32(0).U32(0).U32(0);  // no pixel format, no OpenGL
  h.I32(reference.widthMillimetres * 1000).I32(reference.heightMillimetres * 1000);
  h.data.insert(h.data.end(), desc.data.begin(), desc.data.end());
  // Because it goes through Write, the header counts as a record and its bytes count toward the
  // file size.
  recorder->Write(EmfRecord(EMR_HEADER, std::move(h)));
  return recorder;
}

std::unique_ptr<MetafileRecorder> MetafileRecorder::CreateClassic(int fd) {
  std::FILE* file = OpenStream(fd, "w+b");
  if (file == nullptr) return nullptr;
  std::unique_ptr<MetafileRecorder> recorder(new MetafileRecorder(Kind::Classic, file));
  // Header placeholder, completed by Close.
  const std::vector<uint8_t> header(kWmfHeaderBytes, 0);
  // The classic header is not a record, so records_ leaves it out, while bytes_ starts at its 18
  // bytes so that the size Close writes includes it.
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) recorder->ok_ = false;
  recorder->bytes_ = kWmfHeaderBytes;
  return recorder;
}

void MetafileRecorder::Write(const std::vector<uint8_t>& record) {
  // After a failure nothing more is written or counted.
  if (!ok_) return;
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size()) ok_ = false;
  ++records_;
  bytes_ += record.size();
  // The largest record is kept in 16-bit words for the classic header, clamped to its 32-bit
  // field.
  largestRecordWords_ =
      std::max(largestRecordWords_, uint32_t(std::min<size_t>(record.size() / 2, UINT32_MAX)));
}

// The first box is taken as it stands, so the bounds cover only what was drawn and not the origin.
void MetafileRecorder::AddBounds(int left, int top, int right, int bottom) {
  if (!hasBounds_) {
    bounds_ = MetaRect{left, top, right, bottom};
    hasBounds_ = true;
    return;
  }
  bounds_.left = std::min(bounds_.left, left);
  bounds_.top = std::min(bounds_.top, top);
  bounds_.right = std::max(bounds_.right, right);
  bounds_.bottom = std::max(bounds_.bottom, bottom);
}

// Takes the lowest free index, or else appends one. In an enhanced recording slot 0 is already
// taken, so a pen gets 1 and a brush 2; after the pen is deleted, the next object gets 1 again and
// mostSlots_ stays at 3.
uint32_t MetafileRecorder::AllocateSlot() {
  auto free = std::find(slots_.begin(), slots_.end(), false);
  const uint32_t slot = uint32_t(free - slots_.begin());
  if (free == slots_.end()) {
    slots_.push_back(true);
  } else {
    *free = true;
  }
  mostSlots_ = std::max(mostSlots_, uint32_t(slots_.size()));
  return slot;
}

// Only live records match, and handles are never reused, so a deleted handle is not found again.
MetafileRecorder::ObjectRecord* MetafileRecorder::Find(MetaObject handle) {
  for (ObjectRecord& o : objects_) {
    if (o.handle == handle && o.live) return &o;
  }
  return nullptr;
}

MetaObject MetafileRecorder::CreatePen(int style, int width, uint32_t colour) {
  ObjectRecord o{nextHandle_++, true, AllocateSlot(), true};
  if (kind_ == Kind::Enhanced) {
    Write(EmfRecord(EMR_CREATEPEN, Bytes().U32(o.slot).U32(uint32_t(style)).I32(width).I32(0).U32(colour)));
  } else {
    // The failure is marked before Write runs, so this record is dropped too.
    if (!FitsInt16(width)) ok_ = false;
    // Classic creation records carry no slot; later select and delete records name the slot that
    // AllocateSlot gave.
    Write(WmfRecord(META_CREATEPENINDIRECT,
                    Bytes().U16(uint32_t(style)).U16(uint16_t(width)).U16(0).U32(colour)));
  }
  objects_.push_back(o);
  return o.handle;
}

MetaObject MetafileRecorder::CreateSolidBrush(uint32_t colour) {
  ObjectRecord o{nextHandle_++, false, AllocateSlot(), true};
  if (kind_ == Kind::Enhanced) {
    Write(EmfRecord(EMR_CREATEBRUSHINDIRECT, Bytes().U32(o.slot).U32(kBrushSolid).U32(colour).U32(0)));
  } else {
    Write(WmfRecord(META_CREATEBRUSHINDIRECT, Bytes().U16(kBrushSolid).U32(colour).U16(0)));
  }
  objects_.push_back(o);
  return o.handle;
}

bool MetafileRecorder::SelectStockInClassic(MetaObject stock) {
  // Same as the stock objects: a solid black pen of width 0, a solid white brush.
  const MetaObject created =
      stock == kStockBlackPen ? CreatePen(kPenSolid, 0, 0x000000) : CreateSolidBrush(0xFFFFFF);
  Write(WmfRecord(META_SELECTOBJECT, Bytes().U16(Find(created)->slot)));
  return true;
}

MetaObject MetafileRecorder::SelectObject(MetaObject object) {
  // Only the black pen and the white brush are accepted among handles with the top bit set.
  const bool stock = (object & 0x80000000u) != 0;
  bool isPen = false;
  if (stock) {
    if (object != kStockBlackPen && object != kStockWhiteBrush) return kNoObject;
    isPen = object == kStockBlackPen;
    if (kind_ == Kind::Enhanced) {
      Write(EmfRecord(EMR_SELECTOBJECT, Bytes().U32(object)));
    } else {
      SelectStockInClassic(object);
    }
  } else {
    ObjectRecord* o = Find(object);
    if (o == nullptr) return kNoObject;
    isPen = o->isPen;
    if (kind_ == Kind::Enhanced) {
      Write(EmfRecord(EMR_SELECTOBJECT, Bytes().U32(o->slot)));
    } else {
      Write(WmfRecord(META_SELECTOBJECT, Bytes().U16(o->slot)));
    }
  }
  // Even in a classic recording the stock handle itself is remembered, so the value returned is
  // what the caller selected, not the object created in its place.
  MetaObject& selected = isPen ? selectedPen_ : selectedBrush_;
  const MetaObject previous = selected;
  selected = object;
  return previous;
}

bool MetafileRecorder::DeleteObject(MetaObject object) {
  ObjectRecord* o = Find(object);
  if (o == nullptr) return false;
  if (kind_ == Kind::Enhanced) {
    Write(EmfRecord(EMR_DELETEOBJECT, Bytes().U32(o->slot)));
  } else {
    Write(WmfRecord(META_DELETEOBJECT, Bytes().U16(o->slot)));
  }
  // The slot is freed for the next creation, while the record stays in objects_, marked dead.
  slots_[o->slot] = false;
  o->live = false;
  return ok_;
}

bool MetafileRecorder::Rectangle(int left, int top, int right, int bottom) {
  if (kind_ == Kind::Enhanced) {
    // The record keeps the call's box; the picture's bounds are inclusive, so they end
    // one pixel inside the right and bottom edges.
    Write(EmfRecord(EMR_RECTANGLE, Bytes().Rect(MetaRect{left, top, right, bottom})));
    AddBounds(left, top, right - 1, bottom - 1);
  } else {
    // Out-of-range values fail the recording before Write runs, so none of this rectangle is
    // written.
    if (!FitsInt16(left) || !FitsInt16(top) || !FitsInt16(right) || !FitsInt16(bottom)) ok_ = false;
    // The parameters go last to first: bottom, right, top, left.
    Write(
        WmfRecord(META_RECTANGLE,
                  Bytes().U16(uint16_t(bottom)).U16(uint16_t(right)).U16(uint16_t(top)).U16(uint16_t(left))));
  }
  return ok_;
}

int MetafileRecorder::SetStretchBltMode(int mode) {
  if (kind_ == Kind::Enhanced) {
    Write(EmfRecord(EMR_SETSTRETCHBLTMODE, Bytes().U32(uint32_t(mode))));
  } else {
    Write(WmfRecord(META_SETSTRETCHBLTMODE, Bytes().U16(uint32_t(mode)).U16(0)));
  }
  const int previous = stretchMode_;
  stretchMode_ = mode;
  return previous;
}

bool MetafileRecorder::StretchDIBits(int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc,
                                     int widthSrc, int heightSrc, const uint8_t* bits, size_t bitsBytes,
                                     const uint8_t* bitmapInfo, size_t bitmapInfoBytes, uint32_t usage,
                                     uint32_t rop) {
  // Both parts keep 4-byte (enhanced) or 2-byte (classic) alignment; records are limited
  // to what their 32-bit size fields hold.
  if (bits == nullptr || bitmapInfo == nullptr || bitmapInfoBytes % 4 != 0 || bitsBytes % 4 != 0 ||
      bitsBytes + bitmapInfoBytes > uint64_t(UINT32_MAX) - 1024) {
    // A refused bitmap fails the whole recording. The 1024 bytes kept below UINT32_MAX leave room
    // for the fixed fields, so the 32-bit sizes and offsets below cannot wrap.
    ok_ = false;
    return false;
  }
  if (kind_ == Kind::Enhanced) {
    // The box is made inclusive: xDest 10 with widthDest 100 covers 10 to 109.
    const MetaRect bounds{xDest, yDest, xDest + widthDest - 1, yDest + heightDest - 1};
    // The fixed part is 8 bytes of type and size, 16 of bounds, 24 of source and destination
    // points, 16 of offsets and sizes, and 16 of usage, rop and destination size, 80 in all; a
    // 40-byte header puts the bits at 120.
    const uint32_t fixed = 80;
    Bytes p;
    p.Rect(bounds).I32(xDest).I32(yDest).I32(xSrc).I32(ySrc).I32(widthSrc).I32(heightSrc);
    p.U32(fixed)
        .U32(uint32_t(bitmapInfoBytes))
        .U32(uint32_t(fixed + bitmapInfoBytes))
        .U32(uint32_t(bitsBytes));
    p.U32(usage).U32(rop).I32(widthDest).I32(heightDest);
    p.Raw(bitmapInfo, bitmapInfoBytes).Raw(bits, bitsBytes);
    Write(EmfRecord(EMR_STRETCHDIBITS, std::move(p)));
    AddBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
  } else {
    // Unlike Rectangle, this returns at once without writing.
    for (int v : {xDest, yDest, widthDest, heightDest, xSrc, ySrc, widthSrc, heightSrc}) {
      if (!FitsInt16(v)) ok_ = false;
    }
    if (!ok_) return false;
    Bytes p;
    // The parameters are rop, then usage, then each rectangle's fields last to first, source
    // before destination.
    p.U32(rop).U16(usage);
    p.U16(uint16_t(heightSrc)).U16(uint16_t(widthSrc)).U16(uint16_t(ySrc)).U16(uint16_t(xSrc));
    p.U16(uint16_t(heightDest)).U16(uint16_t(widthDest)).U16(uint16_t(yDest)).U16(uint16_t(xDest));
    p.Raw(bitmapInfo, bitmapInfoBytes).Raw(bits, bitsBytes);
    Write(WmfRecord(META_STRETCHDIB, std::move(p)));
  }
  return ok_;
}

bool MetafileRecorder::Close() {
  if (file_ == nullptr) return false;
  Bytes header;
  if (kind_ == Kind::Enhanced) {
    // The end record goes through Write before the totals are taken, so it is counted in them.
    Write(EmfRecord(EMR_EOF, Bytes().U32(0).U32(16).U32(20)));
    if (bytes_ > UINT32_MAX) ok_ = false;
    // nHandles counts the table including the reserved index 0.
    const uint32_t handles = std::max<uint32_t>(mostSlots_, 1);
    Bytes bounds;
    // With nothing drawn, the bounds are the empty box 0, 0, -1, -1.
    bounds.Rect(hasBounds_ ? bounds_ : MetaRect{0, 0, -1, -1});
    Bytes counts;
    counts.U32(uint32_t(bytes_)).U32(records_).U16(handles);
    // The header is not patched once a write has failed, but the stream is still closed below.
    if (ok_ && (fseeko(file_, 8, SEEK_SET) != 0 || std::fwrite(bounds.data.data(), 1, 16, file_) != 16 ||
                fseeko(file_, 48, SEEK_SET) != 0 ||
                std::fwrite(counts.data.data(), 1, counts.data.size(), file_) != counts.data.size())) {
      ok_ = false;
    }
  } else {
    Write(WmfRecord(META_EOF, Bytes()));
    if (bytes_ / 2 > UINT32_MAX) ok_ = false;
    // The fields are type, header size in words (9), version, file size in words, the most table
    // entries, the largest record and a zero: 18 bytes, written over the blank header at byte 0.
    header.U16(1).U16(kWmfHeaderBytes / 2).U16(0x0300).U32(uint32_t(bytes_ / 2));
    header.U16(mostSlots_).U32(largestRecordWords_).U16(0);
    if (ok_ && (fseeko(file_, 0, SEEK_SET) != 0 ||
                std::fwrite(header.data.data(), 1, header.data.size(), file_) != header.data.size())) {
      ok_ = false;
    }
  }
  const bool closed = std::fclose(file_) == 0;
  // Clearing file_ keeps the destructor from closing it again and makes a second Close return
  // false.
  file_ = nullptr;
  return ok_ && closed;
}

}  // namespace platform
