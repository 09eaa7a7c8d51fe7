/*
 * Reads and writes the settings file as private-profile keys. Each Read function takes one
 * snapshot of the file, wraps it in a SectionReader for one section and fills a record key by key.
 * It falls back to the record's own member defaults, cuts texts to a width and forces a few ints
 * into range. The remembered password passes through per-user protection on the way in and out.
 * Every writer ends in WriteSettingText; the grouped writers perform every write even when an
 * earlier one fails.
 */
#include "app/settings_file.h"

#include <algorithm>

#include "app/file_util.h"
#include "platform/data_protection.h"
#include "platform/private_profile.h"
#include "platform/special_folders.h"
#include "platform/utf8_text.h"

namespace app {
namespace {

using namespace settings;

// Cuts `text` to at most `width` characters.
std::string CutToWidth(std::string_view text, std::size_t width) {
  // The width counts characters as Utf8Prefix does; text already within it comes back whole. The
  // result is a copy, so it outlives a temporary argument.
  return std::string(platform::Utf8Prefix(text, width));
}

// Reads keys of one section from one reading of the file.
class SectionReader {
 public:
  // Holds a reference to the snapshot, so a reader must not outlive it; each reader here is a
  // local declared after its snapshot.
  SectionReader(const platform::PrivateProfileSnapshot& file, const char* section)
      : file_(file), section_(section) {}

  // No range check here; callers that need one clamp the result.
  int Int(const char* key, int default_value) const { return file_.GetInt(section_, key, default_value); }
  std::string Text(const char* key, std::string_view default_value, std::size_t width) const {
    // The default passes through the same cut as a stored value.
    return CutToWidth(file_.GetString(section_, key, default_value), width);
  }

 private:
  const platform::PrivateProfileSnapshot& file_;
  // Points at one of the settings:: section constants, which live for the whole run.
  const char* section_;
};

// The stored form is longer than the password, so only the clear text is cut.
std::string UnprotectPassword(const std::string& stored) {
  return CutToWidth(platform::UnprotectForUser(stored), kTextWidth);
}

// Keeps a stored flag only when it is exactly 0 or 1: ZeroOrOne(2, 1) gives 1, and ZeroOrOne(0, 1)
// gives 0.
int ZeroOrOne(int value, int otherwise) { return (value == 0 || value == 1) ? value : otherwise; }

}  // namespace

std::string MakeProfilePath() {
  const std::string config = platform::ApplicationDataFolder();
  // Without a configuration folder, nothing is created.
  if (config.empty()) return CFileUtil::MakeProgramPath("Profile.ini");
  const std::string path = config + "/Quilmar/Fenwolde/Profile.ini";
  // Creates only the folders leading to the file; the file itself comes with the first write.
  CFileUtil::CreatePathFolders(path);
  return path;
}

GeneralSettings ReadGeneralSettings(const std::string& profile_path) {
  // One snapshot serves all four keys, the password included, so the file is read once.
  const platform::PrivateProfileSnapshot file(profile_path);
  const SectionReader set(file, kSet);
  GeneralSettings general;
  general.mode = ZeroOrOne(set.Int(kMode, 1), 1);
  general.output = set.Text(kOutput, "", kTextWidth);
  // An empty or missing output falls back to a folder under the documents folder; the fallback is
  // not written back here.
  if (general.output.empty()) general.output = CFileUtil::GetDocumentsFolder() + "My Doc/";
  const int type = set.Int(kType, 0);
  // Any stored type outside 0..3, e.g. 7 or -1, becomes 0.
  general.type = (type >= 0 && type <= 3) ? type : 0;
  // Taken raw rather than through SectionReader, so the longer protected form is not cut before it
  // is unprotected.
  general.password = UnprotectPassword(file.GetString(kSet, kPassword, ""));
  return general;
}

ImageSettings ReadImageSettings(const std::string& profile_path) {
  const platform::PrivateProfileSnapshot file(profile_path);
  const SectionReader set(file, kSet);
  // The defaults come from a default-constructed record, so each default is kept only in the
  // header.
  const ImageSettings defaults;
  ImageSettings image;
  auto colour = [&](const char* key, const std::string& default_value) {
    // Colour names are cut to kShortWidth, 31 characters.
    return set.Text(key, default_value, kShortWidth);
  };
  auto resolution = [&](const char* key, int default_value) {
    // E.g. a stored 1200 reads as 600, and 0 reads as 72.
    return std::clamp(set.Int(key, default_value), 72, 600);
  };
  // The other ints are taken as stored, without range checks.
  image.prange = set.Int(kPrange, defaults.prange);
  image.range = set.Text(kRange, defaults.range, kTextWidth);
  image.resize = set.Int(kResize, defaults.resize);
  image.width = set.Int(kWidth, defaults.width);
  image.height = set.Int(kHeight, defaults.height);
  image.angle = set.Int(kAngle, defaults.angle);
  image.xdpi = resolution(kXdpi, defaults.xdpi);
  image.ydpi = resolution(kYdpi, defaults.ydpi);
  image.each = set.Int(kEach, defaults.each);
  image.bmpc = colour(kBmpc, defaults.bmpc);
  image.pngc = colour(kPngc, defaults.pngc);
  image.pcxc = colour(kPcxc, defaults.pcxc);
  image.gifc = colour(kGifc, defaults.gifc);
  image.tgac = colour(kTgac, defaults.tgac);
  image.jp2c = colour(kJp2c, defaults.jp2c);
  image.rasc = colour(kRasc, defaults.rasc);
  image.jpcc = colour(kJpcc, defaults.jpcc);
  image.jpgc = colour(kJpgc, defaults.jpgc);
  image.JQu = set.Int(kJQu, defaults.JQu);
  image.JMod = set.Int(kJMod, defaults.JMod);
  image.JOpt = set.Int(kJOpt, defaults.JOpt);
  image.tifc = colour(kTifc, defaults.tifc);
  image.compress = set.Int(kCompress, defaults.compress);
  image.TJQu = set.Int(kTJQu, defaults.TJQu);
  image.multpage = set.Int(kMultpage, defaults.multpage);
  return image;
}

StampSettings ReadStampSettings(const std::string& profile_path) {
  const platform::PrivateProfileSnapshot file(profile_path);
  const SectionReader stamp(file, kStamp);
  const StampSettings defaults;
  StampSettings settings;
  // The ints are taken as stored; fname is cut to 31 characters and text to 255.
  settings.fuse = stamp.Int(kFuse, defaults.fuse);
  settings.text = stamp.Text(kText, defaults.text, kTextWidth);
  settings.fname = stamp.Text(kFname, defaults.fname, kShortWidth);
  settings.fsize = stamp.Int(kFsize, defaults.fsize);
  settings.fcolor = stamp.Int(kFcolor, defaults.fcolor);
  settings.fbold = stamp.Int(kFbold, defaults.fbold);
  settings.fitalic = stamp.Int(kFitalic, defaults.fitalic);
  settings.funderline = stamp.Int(kFunderline, defaults.funderline);
  settings.fpos = stamp.Int(kFpos, defaults.fpos);
  settings.foffx = stamp.Int(kFoffx, defaults.foffx);
  settings.foffy = stamp.Int(kFoffy, defaults.foffy);
  return settings;
}

TextSettings ReadTextSettings(const std::string& profile_path) {
  const platform::PrivateProfileSnapshot file(profile_path);
  const SectionReader txt(file, kTxt);
  TextSettings text;
  // E.g. a stored txtmode of 2 reads as 0.
  text.txtmode = ZeroOrOne(txt.Int(kTxtMode, 0), 0);
  text.txtpagebreak = ZeroOrOne(txt.Int(kTxtPageBreak, 0), 0);
  return text;
}

std::string ReadRememberedPassword(const std::string& profile_path) {
  // Reads just this key, without a snapshot.
  return UnprotectPassword(platform::GetPrivateProfileString(kSet, kPassword, "", profile_path));
}

bool WriteRememberedPassword(const std::string& profile_path, std::string_view password) {
  // Cut before protecting, so the clear text recovered later never exceeds 255 characters; stored
  // is empty when protection fails.
  const auto stored = platform::ProtectForUser(CutToWidth(password, kTextWidth));
  // Short-circuits: when protection fails, nothing is written and the file keeps its old value.
  return stored && platform::WritePrivateProfileString(kSet, kPassword, *stored, profile_path);
}

std::string ReadAddFileFolder(const std::string& profile_path) {
  return CutToWidth(platform::GetPrivateProfileString(kSet, kAddFile, "/", profile_path), kTextWidth);
}

bool WriteAddFileFolder(const std::string& profile_path, std::string_view last_file) {
  // Written as given; ReadAddFileFolder cuts it on reading.
  return WriteSettingText(profile_path, kSet, kAddFile, last_file);
}

bool SaveGeneralSettings(const std::string& profile_path, const GeneralSettings& general) {
  // Each result is stored before they are combined, so a failed write does not skip the later
  // ones, as && on the calls themselves would.
  const bool output = WriteSettingText(profile_path, kSet, kOutput, general.output);
  const bool type = WriteSettingInt(profile_path, kSet, kType, general.type);
  const bool mode = WriteSettingInt(profile_path, kSet, kMode, general.mode);
  return output && type && mode;
}

bool WriteTextSettings(const std::string& profile_path, const TextSettings& text) {
  // As in SaveGeneralSettings, both writes run even when the first fails.
  const bool mode = WriteSettingInt(profile_path, kTxt, kTxtMode, text.txtmode);
  const bool page_break = WriteSettingInt(profile_path, kTxt, kTxtPageBreak, text.txtpagebreak);
  return mode && page_break;
}

bool WriteSettingText(const std::string& profile_path, std::string_view section, std::string_view key,
                      std::string_view text) {
  // Every writer in this file ends here; the text goes in unchanged.
  return platform::WritePrivateProfileString(section, key, text, profile_path);
}

bool WriteSettingTextCut(const std::string& profile_path, std::string_view section, std::string_view key,
                         std::string_view text) {
  // E.g. a 300-character entry is stored as its first 255 characters.
  return WriteSettingText(profile_path, section, key, CutToWidth(text, kTextWidth));
}

bool WriteSettingInt(const std::string& profile_path, std::string_view section, std::string_view key,
                     int value) {
  // E.g. -5 is stored as "-5".
  return WriteSettingText(profile_path, section, key, std::to_string(value));
}

}  // namespace app
