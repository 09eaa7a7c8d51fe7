// Numeric ids of the program's dialogs, controls, icons and menu commands. A control's id
// is also its widget's object name, so tests and handlers find it by number.
#pragma once

namespace app::res {

// Dialog templates
inline constexpr int IDD_CONVERT = 102;
inline constexpr int IDD_ABOUTBOX = 140;
inline constexpr int IDD_PASSWORD = 138;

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
inline constexpr int IDC_OUTPUT_MODE = 1057;

// Controls of the About box (template 140); its Help button reuses 1016
inline constexpr int IDC_HELP_BUTTON = 1016;
inline constexpr int IDC_PRODUCT_NAME = 1052;
inline constexpr int IDC_VERSION = 1053;
inline constexpr int IDC_WEB_LINK = 1054;
inline constexpr int IDC_MAIL_LINK = 1055;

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
