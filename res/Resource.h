#pragma once

// Resource ids: menus, accelerator tables, toolbars, dialog bars and
// templates, controls and strings. A bar's id is also its control id, by
// which the saved bar layout finds it again.

// The main frame's menu, accelerator table, default toolbar, icon and the
// document template's strings.
constexpr unsigned IDR_MAINFRAME = 128;

// Main frame toolbars.
constexpr unsigned IDR_TOOLBAR_DEFAULT = 128;
constexpr unsigned IDR_TOOLBAR_PLAYER = 134;
constexpr unsigned IDR_TOOLBAR_ZOOM = 148;
constexpr unsigned IDR_TOOLBAR_PROCESS = 153;
constexpr unsigned IDR_TOOLBAR_TOOLS = 155;
constexpr unsigned IDR_TOOLBAR_MARKER = 161;
constexpr unsigned IDR_TOOLBAR_AUTOMATION = 193;
constexpr unsigned IDR_TOOLBAR_LOOP = 199;
constexpr unsigned IDR_TOOLBAR_OPTION = 212;

// Dialog bars of the main frame.
constexpr unsigned IDD_VST_BAR = 103;
constexpr unsigned IDD_VUMETER_BAR = 211;
constexpr unsigned IDD_MASTER_VOLUME_BAR = 219;
constexpr unsigned IDD_HELP_BAR = 225;
constexpr unsigned IDD_RMS_BAR = 263;
constexpr unsigned IDD_SPECTRUM_BAR = 264;
constexpr unsigned IDD_SCOPE_BAR = 265;
constexpr unsigned IDD_PANNING_BAR = 266;

// Pop-up menus (each holds one submenu, the menu that is shown).
constexpr unsigned IDR_POPUP_DEFAULT = 178;
constexpr unsigned IDR_POPUP_AUTOM = 188;
constexpr unsigned IDR_POPUP_MARKER = 202;
constexpr unsigned IDR_POPUP_LOOP = 203;
constexpr unsigned IDR_POPUP_VUMETER = 204;
constexpr unsigned IDR_POPUP_DBBAR = 215;
constexpr unsigned IDR_POPUP_TIME = 217;

// The analysis windows' frames (menus) and toolbars.
constexpr unsigned IDR_SPECTRUM_FRAME = 143;
constexpr unsigned IDR_OSCILLOSCOPE_FRAME = 144;
constexpr unsigned IDR_SONOGRAM_FRAME = 147;
constexpr unsigned IDR_3D_SPECTRUM_FRAME = 148;
constexpr unsigned IDR_3D_SPECTRUM_TOOLBAR = 228;
constexpr unsigned IDR_SPECTRUM_TOOLBAR = 234;
constexpr unsigned IDR_SONOGRAM_TOOLBAR = 239;

// The About box and the help bar.
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDC_ABOUT_VERSION = 1005;
constexpr unsigned IDC_ABOUT_LINK = 1007;
constexpr unsigned IDC_ABOUT_NOTICE = 1147;
constexpr unsigned IDC_HELPBAR_LINK = 1139;
constexpr unsigned IDC_HYPERLINK_TOOL = 1001;
constexpr unsigned IDC_LINK_CURSOR = 222;
