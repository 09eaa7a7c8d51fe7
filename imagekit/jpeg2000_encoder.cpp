// JPEG 2000 through OpenJPEG: a JP2 file or a bare code stream. The writer's rate is
// turned into OpenJPEG's compression ratio, so the file is rate times the raw size at
// most; at rate 1 the reversible wavelet codes the picture losslessly.
#include <openjpeg.h>

#include <sys/types.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "imagekit/pixel_rows.h"

namespace imagekit {
namespace {

struct ImageFreer {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct CodecFreer {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFreer {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

void IgnoreMessage(const char*, void*) {}

// OpenJPEG seeks back over a JP2 file to fill in box lengths; positions are counted
// from where the stream stood when encoding began.
struct OutputTarget {
  std::FILE* file;
  off_t start;
};

OPJ_SIZE_T WriteBytes(void* data, OPJ_SIZE_T size, void* user) {
  auto* target = static_cast<OutputTarget*>(user);
  return std::fwrite(data, 1, size, target->file) == size ? size : OPJ_SIZE_T(-1);
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user) {
  auto* target = static_cast<OutputTarget*>(user);
  return fseeko(target->file, off_t(count), SEEK_CUR) == 0 ? count : -1;
}

OPJ_BOOL SeekTo(OPJ_OFF_T position, void* user) {
  auto* target = static_cast<OutputTarget*>(user);
  return fseeko(target->file, target->start + off_t(position), SEEK_SET) == 0;
}

// OpenJPEG refuses more resolution levels than halvings the smaller side allows.
OPJ_UINT32 ResolutionLevels(int width, int height) {
  int levels = 1;
  for (int side = std::min(width, height); side >= 2 && levels < 6; side /= 2) ++levels;
  return OPJ_UINT32(levels);
}

std::unique_ptr<opj_image_t, ImageFreer> MakeComponents(const Image& image) {
  const bool grey = image.IsGrey();
  const int count = grey ? 1 : 3;
  opj_image_cmptparm_t parameters[3] = {};
  for (int c = 0; c < count; ++c) {
    parameters[c].dx = parameters[c].dy = 1;
    parameters[c].w = OPJ_UINT32(image.Width());
    parameters[c].h = OPJ_UINT32(image.Height());
    parameters[c].prec = 8;
  }
  std::unique_ptr<opj_image_t, ImageFreer> components(
      opj_image_create(OPJ_UINT32(count), parameters, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
  if (!components) return nullptr;
  components->x1 = OPJ_UINT32(image.Width());
  components->y1 = OPJ_UINT32(image.Height());

  std::vector<uint8_t> bgr(grey ? 0 : size_t(image.Width()) * 3);
  for (int top = 0; top < image.Height(); ++top) {
    const int y = StoredRowFromTop(image, top);
    const size_t offset = size_t(top) * size_t(image.Width());
    if (grey) {
      std::copy(image.Row(y), image.Row(y) + image.Width(), components->comps[0].data + offset);
      continue;
    }
    RowToBgr(image, y, bgr.data());
    for (int x = 0; x < image.Width(); ++x) {
      components->comps[0].data[offset + size_t(x)] = bgr[3 * size_t(x) + 2];
      components->comps[1].data[offset + size_t(x)] = bgr[3 * size_t(x) + 1];
      components->comps[2].data[offset + size_t(x)] = bgr[3 * size_t(x)];
    }
  }
  return components;
}

}  // namespace

bool WriteJpeg2000(const Image& image, std::FILE* out, Jpeg2000Kind kind, double rate) {
  if (!image.IsValid() || !(rate > 0)) return false;
  auto components = MakeComponents(image);
  if (!components) return false;

  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.cp_disto_alloc = 1;
  parameters.tcp_rates[0] = rate >= 1 ? 0.0f : float(1.0 / rate);  // 0: no limit, lossless
  parameters.irreversible = 0;  // reversible 5/3 wavelet: lossless at rate 1, larger below
  parameters.tcp_mct = components->numcomps == 3 ? 1 : 0;
  parameters.numresolution = int(ResolutionLevels(image.Width(), image.Height()));

  std::unique_ptr<opj_codec_t, CodecFreer> codec(
      opj_create_compress(kind == Jpeg2000Kind::Jp2File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) return false;
  opj_set_error_handler(codec.get(), IgnoreMessage, nullptr);
  opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
  opj_set_info_handler(codec.get(), IgnoreMessage, nullptr);
  if (!opj_setup_encoder(codec.get(), &parameters, components.get())) return false;

  OutputTarget target{out, ftello(out)};
  if (target.start < 0) return false;  // not a seekable file
  std::unique_ptr<opj_stream_t, StreamFreer> stream(opj_stream_create(1 << 16, OPJ_FALSE));
  if (!stream) return false;
  opj_stream_set_user_data(stream.get(), &target, nullptr);
  opj_stream_set_write_function(stream.get(), WriteBytes);
  opj_stream_set_skip_function(stream.get(), SkipBytes);
  opj_stream_set_seek_function(stream.get(), SeekTo);

  const bool encoded = opj_start_compress(codec.get(), components.get(), stream.get()) &&
                       opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
  return encoded && FinishStream(out);
}

}  // namespace imagekit
