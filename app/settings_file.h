// The settings file "Profile.ini": its location, the records of the image and
// watermark settings, and the reading and writing of every key with its default and its
// clamp. The settings pages write their own keys through WriteSettingText/Int with the
// key names below. No Qt here, so the rules test without a GUI.
//
// All functions take the file's full path, may be called from any thread, and never
// throw. Readers give defaults for a missing file, section or key; each reads the file
// once, however many keys it takes. Writers return false when the file could not be
// written or is read-only (callers may ignore it: the file then keeps what it had); the
// file and its sections come into being with the first write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

namespace settings {
inline constexpr char kSet[] = "Set";
inline constexpr char kTxt[] = "Txt";
inline constexpr char kStamp[] = "Stamp";

// Widths: a text read from the file is cut to this many characters (a folder named in
// another script holds as many characters as one in ASCII).
inline constexpr std::size_t kTextWidth = 255;  // output, password, range, AddFile, text
inline constexpr std::size_t kShortWidth = 31;  // fname and the colour keys

// Section "Set".
inline constexpr char kMode[] = "mode";
inline constexpr char kOutput[] = "output";
inline constexpr char kType[] = "type";
inline constexpr char kPassword[] = "password";
inline constexpr char kAddFile[] = "AddFile";
inline constexpr char kPrange[] = "prange";
inline constexpr char kRange[] = "range";
inline constexpr char kEach[] = "each";
inline constexpr char kAngle[] = "angle";
inline constexpr char kXdpi[] = "xdpi";
inline constexpr char kYdpi[] = "ydpi";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kResize[] = "resize";
inline constexpr char kBmpc[] = "bmpc";
inline constexpr char kPngc[] = "pngc";
inline constexpr char kPcxc[] = "pcxc";
inline constexpr char kGifc[] = "gifc";
inline constexpr char kTgac[] = "tgac";
inline constexpr char kJp2c[] = "jp2c";
inline constexpr char kRasc[] = "rasc";
inline constexpr char kJpcc[] = "jpcc";
inline constexpr char kJpgc[] = "jpgc";
inline constexpr char kTifc[] = "tifc";
inline constexpr char kJQu[] = "JQu";
inline constexpr char kJMod[] = "JMod";
inline constexpr char kJOpt[] = "JOpt";
inline constexpr char kTJQu[] = "TJQu";
inline constexpr char kCompress[] = "compress";
inline constexpr char kMultpage[] = "multpage";
// Section "Txt".
inline constexpr char kTxtMode[] = "txtmode";
inline constexpr char kTxtPageBreak[] = "txtpagebreak";
// Section "Stamp".
inline constexpr char kText[] = "text";
inline constexpr char kFname[] = "fname";
inline constexpr char kFsize[] = "fsize";
inline constexpr char kFcolor[] = "fcolor";
inline constexpr char kFbold[] = "fbold";
inline constexpr char kFitalic[] = "fitalic";
inline constexpr char kFunderline[] = "funderline";
inline constexpr char kFpos[] = "fpos";
inline constexpr char kFoffx[] = "foffx";
inline constexpr char kFoffy[] = "foffy";
inline constexpr char kFuse[] = "fuse";

inline constexpr char kTrueColor[] = "True Color";
}  // namespace settings

// Image settings of section "Set", as the main window holds them and copies them into
// the settings pages. A default-constructed record holds every key's default.
struct ImageSettings {
  int prange = 0;  // 0 all, 1 custom range, 2 even, 3 odd pages
  std::string range = "1-5";
  int resize = 0;
  int width = 594;
  int height = 842;
  int angle = 0;
  int xdpi = 72;  // read clamped to 72..600
  int ydpi = 72;  // read clamped to 72..600
  int each = 1;   // 1: a folder per PDF
  std::string bmpc = settings::kTrueColor;
  std::string pngc = settings::kTrueColor;
  std::string pcxc = settings::kTrueColor;
  std::string gifc = "256 Color";
  std::string tgac = settings::kTrueColor;
  std::string jp2c = settings::kTrueColor;
  std::string rasc = settings::kTrueColor;
  std::string jpcc = settings::kTrueColor;
  std::string jpgc = settings::kTrueColor;
  int JQu = 75;
  int JMod = 0;  // 0 progressive, 1 baseline
  int JOpt = 0;
  std::string tifc = settings::kTrueColor;
  int compress = 3;  // 3 JPEG
  int TJQu = 75;
  int multpage = 0;

  bool operator==(const ImageSettings&) const = default;
};

// Watermark settings of section "Stamp".
struct StampSettings {
  int fuse = 0;
  std::string text = "watermark";
  std::string fname = "Arial";
  int fsize = 16;
  int fcolor = 255;  // 0x00BBGGRR; 255 is red
  int fbold = 400;   // font weight, 400 or 700
  int fitalic = 0;
  int funderline = 0;
  int fpos = 0;  // 0..8, top-left first
  int foffx = 0;
  int foffy = 0;

  bool operator==(const StampSettings&) const = default;
};

// The main window's own keys of section "Set" (mode, output, type) and the remembered
// password.
struct GeneralSettings {
  int mode = 1;          // 0 each PDF's folder, 1 the chosen output folder
  std::string output;    // ends with '/'
  int type = 0;          // index into the format list, 0..3
  std::string password;  // in clear, as unprotected

  bool operator==(const GeneralSettings&) const = default;
};

// Section "Txt".
struct TextSettings {
  int txtmode = 0;  // 0 physical layout, 1 content-stream order
  int txtpagebreak = 0;

  bool operator==(const TextSettings&) const = default;
};

// Full path of "Profile.ini": ApplicationDataFolder()/Quilmar/Fenwolde/Profile.ini with
// the missing folders created; "Profile.ini" in the program's folder when the user has
// no configuration folder.
std::string MakeProfilePath();

// mode (not 0 or 1 reads as 1), output (empty reads as GetDocumentsFolder() + "My Doc/"),
// type (outside 0..3 reads as 0) and the remembered password (ReadRememberedPassword).
GeneralSettings ReadGeneralSettings(const std::string& profile_path);

// Every key of ImageSettings with its default; xdpi and ydpi clamped to 72..600.
ImageSettings ReadImageSettings(const std::string& profile_path);

// Every key of section "Stamp" with its default.
StampSettings ReadStampSettings(const std::string& profile_path);

// Section "Txt"; a value other than 0 or 1 reads as 0.
TextSettings ReadTextSettings(const std::string& profile_path);

// The remembered password, unprotected and cut to 255 characters; empty when missing or when
// the stored value does not unprotect.
std::string ReadRememberedPassword(const std::string& profile_path);

// Stores `password` (cut to its first 255 characters) in protected form; the clear text never
// reaches the file. False when it could not be protected or written.
bool WriteRememberedPassword(const std::string& profile_path, std::string_view password);

// Where the add-files dialog starts: AddFile, default "/" (the root, as the system drive
// is on other systems).
std::string ReadAddFileFolder(const std::string& profile_path);
bool WriteAddFileFolder(const std::string& profile_path, std::string_view last_file);

// Writes output, type and mode, in that order (the main window at close).
bool SaveGeneralSettings(const std::string& profile_path, const GeneralSettings& general);

// Writes txtmode and txtpagebreak (the text settings dialog on OK).
bool WriteTextSettings(const std::string& profile_path, const TextSettings& text);

// One key as text as it stands, or as "%d"; for the pages' own keys.
bool WriteSettingText(const std::string& profile_path, std::string_view section, std::string_view key,
                      std::string_view text);
// One key as text cut to its first kTextWidth characters; for what the user typed or chose.
bool WriteSettingTextCut(const std::string& profile_path, std::string_view section, std::string_view key,
                         std::string_view text);
bool WriteSettingInt(const std::string& profile_path, std::string_view section, std::string_view key,
                     int value);

}  // namespace app
