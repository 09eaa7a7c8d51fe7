// Numeric ids of the program's dialogs, controls, icons and menu commands. A control's id
// is also its widget's object name, so tests and handlers find it by number.
#pragma once

namespace app::res {

// Dialog templates
inline constexpr int IDD_CONVERT = 102;
inline constexpr int IDD_ABOUTBOX = 140;
inline constexpr int IDD_PASSWORD = 138;
inline constexpr int IDD_JPEG = 143;
inline constexpr int IDD_COMMON = 144;
inline constexpr int IDD_BMP = 145;
inline constexpr int IDD_TIFF = 146;
inline constexpr int IDD_PNG = 147;
inline constexpr int IDD_GIF = 148;
inline constexpr int IDD_PCX = 149;
inline constexpr int IDD_TGA = 162;
inline constexpr int IDD_JP2 = 163;
inline constexpr int IDD_JPC = 164;
inline constexpr int IDD_RAS = 165;
inline constexpr int IDD_WATERMARK = 172;
inline constexpr int IDD_TEXT_SETTINGS = 174;

// Menus
inline constexpr int IDR_LIST_MENU = 142;

// The standard buttons of the small dialogs
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Icons (":/icons/<id>.png"; the program icon has one image per size)
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDI_REMOVE = 130;
inline constexpr int IDI_ADD_FOLDER = 131;
inline constexpr int IDI_SETTINGS = 132;
inline constexpr int IDI_START = 134;
inline constexpr int IDI_ADD_FILES = 135;
inline constexpr int IDI_INFO = 137;
inline constexpr int IDI_PASSWORD = 139;
inline constexpr int IDI_STOP = 150;

// Controls of the main window (template 102)
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_FILE_LIST = 1001;
inline constexpr int IDC_START = 1002;
inline constexpr int IDC_FORMAT = 1003;
inline constexpr int IDC_ADD_FILES = 1007;
inline constexpr int IDC_ADD_FOLDER = 1008;
inline constexpr int IDC_REMOVE = 1009;
inline constexpr int IDC_SETTINGS = 1010;
inline constexpr int IDC_PROGRESS = 1011;
inline constexpr int IDC_OUTPUT_DIR = 1012;
inline constexpr int IDC_BROWSE = 1013;
inline constexpr int IDC_EXPLORE = 1014;
inline constexpr int IDC_INFO = 1016;
inline constexpr int IDC_FILES_COUNT = 1047;
inline constexpr int IDC_SELECTED = 1048;
inline constexpr int IDC_STOP_STATUS = 1049;
inline constexpr int IDC_OUTPUT_MODE = 1057;

// Controls of the About box (template 140); its Help button reuses 1016
inline constexpr int IDC_HELP_BUTTON = 1016;
inline constexpr int IDC_PRODUCT_NAME = 1052;
inline constexpr int IDC_VERSION = 1053;
inline constexpr int IDC_WEB_LINK = 1054;
inline constexpr int IDC_MAIL_LINK = 1055;

// The Help button of the settings sheet's row (OK and Cancel are above)
inline constexpr int IDHELP = 9;

// Controls of the common settings page (template 144)
inline constexpr int IDC_CUSTOM_RANGE = 1006;
inline constexpr int IDC_RESIZE = 1023;
inline constexpr int IDC_WIDTH = 1024;
inline constexpr int IDC_HEIGHT = 1025;
inline constexpr int IDC_ROTATE = 1033;
inline constexpr int IDC_EACH_PDF = 1034;
inline constexpr int IDC_PAGE_RANGE = 1056;
inline constexpr int IDC_RANGE_EXAMPLE = 1067;
inline constexpr int IDC_XDPI = 1078;
inline constexpr int IDC_YDPI = 1079;
inline constexpr int IDC_WIDTH_LABEL = 1081;
inline constexpr int IDC_HEIGHT_LABEL = 1082;

// Controls of the watermark page (template 172)
inline constexpr int IDC_STAMP_USE = 1031;
inline constexpr int IDC_STAMP_TEXT = 1032;
inline constexpr int IDC_STAMP_POSITION = 1034;
inline constexpr int IDC_STAMP_OFFSET_X = 1037;
inline constexpr int IDC_STAMP_OFFSET_Y = 1038;
inline constexpr int IDC_STAMP_COLOR = 1069;
inline constexpr int IDC_STAMP_FONT = 1072;
inline constexpr int IDC_STAMP_SIZE = 1073;
inline constexpr int IDC_STAMP_PREVIEW = 1074;
inline constexpr int IDC_STAMP_BOLD = 1075;
inline constexpr int IDC_STAMP_ITALIC = 1076;
inline constexpr int IDC_STAMP_UNDERLINE = 1077;
inline constexpr int IDC_STAMP_TEXT_LABEL = 1083;
inline constexpr int IDC_STAMP_FONT_LABEL = 1084;
inline constexpr int IDC_STAMP_SIZE_LABEL = 1085;
inline constexpr int IDC_STAMP_POSITION_LABEL = 1086;
inline constexpr int IDC_STAMP_OFFX_LABEL = 1087;
inline constexpr int IDC_STAMP_OFFY_LABEL = 1088;

// Controls of the format pages (templates 143 to 165)
inline constexpr int IDC_TIFF_COMPRESS = 1030;
inline constexpr int IDC_JPEG_COLOR = 1031;
inline constexpr int IDC_TIFF_QUALITY = 1032;
inline constexpr int IDC_DESCRIPTION = 1035;
inline constexpr int IDC_BMP_COLOR = 1036;
inline constexpr int IDC_GIF_COLOR = 1037;
inline constexpr int IDC_PCX_COLOR = 1038;
inline constexpr int IDC_PNG_COLOR = 1039;
inline constexpr int IDC_TIFF_COLOR = 1040;
inline constexpr int IDC_JPEG_QUALITY = 1041;
inline constexpr int IDC_QUALITY_VALUE = 1042;
inline constexpr int IDC_TIFF_MERGE = 1043;
inline constexpr int IDC_TGA_COLOR = 1050;
inline constexpr int IDC_RAS_COLOR = 1051;
inline constexpr int IDC_JPC_COLOR = 1052;
inline constexpr int IDC_JP2_COLOR = 1053;
inline constexpr int IDC_TIFF_QUALITY_LABEL = 1080;
inline constexpr int IDC_PROGRESSIVE = 1089;
inline constexpr int IDC_BASELINE = 1090;
inline constexpr int IDC_OPTIMIZED = 1092;

// Controls of the text settings dialog (template 174)
inline constexpr int IDC_TXT_LAYOUT = 1066;
inline constexpr int IDC_TXT_RAW = 1067;
inline constexpr int IDC_TXT_PAGE_BREAK = 1068;

// The maker's addresses: the About box's link texts and targets.
inline constexpr const char* kMakerWebAddress = "https://fenwolde.example";
inline constexpr const char* kMakerMailAddress = "support@fenwolde.example";

// Controls of the password dialog (template 138)
inline constexpr int IDC_PASSWORD_PROMPT = 1018;
inline constexpr int IDC_PASSWORD_EDIT = 1019;

// Commands of the file list's context menu
inline constexpr int ID_LIST_ADD_FILES = 32771;
inline constexpr int ID_LIST_ADD_FOLDER = 32772;
inline constexpr int ID_LIST_DELETE = 32773;
inline constexpr int ID_LIST_CLEAR = 32774;
inline constexpr int ID_LIST_VIEW_PDF = 32776;
inline constexpr int ID_LIST_PASSWORD = 32777;

}  // namespace app::res
