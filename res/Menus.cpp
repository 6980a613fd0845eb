/*
 * Holds the program's menus as constant data and answers searches over them. Small builder
 * functions give each row its kind (submenu, command or separator) through the id and text they
 * fill in, and the rows form one flat table per menu in which depth alone expresses the nesting. A
 * registry at the end ties each table to its resource id. Both searches walk that registry from
 * the front, so its order decides which text is found for a command that sits in several menus.
 * The data is fixed at compile time, so the pointers and views handed out stay valid for the whole
 * run.
 */
#include "res/Menus.h"

#include <cstring>

#include "res/CommandIds.h"
#include "res/Resource.h"

namespace res {

namespace {

// A submenu has no end marker: it runs until the next row whose depth is not greater than its own.
// Popup(1, "Import") is followed by one row of depth 2, and then Popup(1, "Export") ends it and
// starts the next. The rows inside are one level deeper than the heading, so a heading moved to
// another depth must take its rows with it.
constexpr CMenuItem Popup(int depth, const char* text)
{
  // Id 0 together with a text is what IsPopup() tests for. A null text here would turn the heading
  // into a separator and leave the deeper rows after it without a parent.
  return {depth, 0, text};
}
// The id must not be 0, since a row with id 0 and a text counts as a submenu heading. Depth 0 is
// allowed for a command too: "X Log scale" in the spectrum menu sits directly on the menu bar,
// between the "Level" and "Display" submenus.
constexpr CMenuItem Item(int depth, unsigned id, const char* text)
{
  // The text pointer is stored, not copied, so it has to outlive the table. The string literals
  // used in the tables do, as they last for the whole run.
  return {depth, id, text};
}
// The depth places the line in the right submenu. In "Zoom" the separator before the amplitude
// commands has depth 2 like its neighbours; with depth 1 it would end "Zoom" there, and the two
// amplitude rows after it would no longer belong to that submenu.
constexpr CMenuItem Separator(int depth)
{
  // The null text is the only thing that sets a separator apart from a submenu heading, as both
  // have id 0. Code that reads the text of a row must therefore test it for null first.
  return {depth, 0, nullptr};
}

// Menu 128: the main frame.
constexpr CMenuItem kMainMenu[] = {
    Popup(0, "File"),
    Item(1, ID_FILE_NEW, "New\tCtrl+N"),
    Item(1, ID_FILE_OPEN, "Open...\tCtrl+O"),
    Item(1, ID_FILE_CLOSE, "Close"),
    Item(1, ID_FILE_RELOAD, "Reload from file"),
    Separator(1),
    Item(1, ID_FILE_SAVE, "Save\tCtrl+S"),
    Item(1, ID_FILE_SAVE_AS, "Save As..."),
    Item(1, ID_FILE_SAVE_SELECTION, "Save selection as..."),
    Separator(1),
    Popup(1, "Import"),
    Item(2, ID_FILE_IMPORT_BINARY, "Import binary file"),
    Popup(1, "Export"),
    Item(2, ID_EXPORT_REGIONS, "Export all regions"),
    Item(2, ID_EXPORT_TEXT, "Export as text"),
    Item(2, ID_EXPORT_RAW, "Export raw binary"),
    Item(2, ID_EXPORT_MP3, "Export as MP3\tCtrl+Shift+S"),
    Separator(1),
    Item(1, ID_FILE_PROPERTIES, "Properties"),
    Separator(1),
    Item(1, ID_FILE_PRINT, "Print...\tCtrl+P"),
    Item(1, ID_FILE_PRINT_PREVIEW, "Print Preview"),
    Item(1, ID_FILE_PRINT_SETUP, "Print Setup..."),
    Separator(1),
    Item(1, ID_FILE_MRU_FILE1, "Recent File"),
    Separator(1),
    Item(1, ID_APP_EXIT, "Exit"),

    Popup(0, "Edit"),
    Item(1, ID_EDIT_UNDO, "Undo\tCtrl+Z"),
    Separator(1),
    Item(1, ID_EDIT_CUT, "Cut\tCtrl+X"),
    Item(1, ID_EDIT_COPY, "Copy\tCtrl+C"),
    Item(1, ID_EDIT_PASTE, "Paste\tCtrl+V"),
    Popup(1, "Other paste"),
    Item(2, ID_EDIT_PASTE_AND_MIX, "Paste and mix"),
    Item(2, ID_EDIT_PASTE_MIX_AT_MARKER, "Paste and mix at marker"),
    Item(2, ID_EDIT_PASTE_NEW_FILE, "Paste in new file"),
    Item(2, ID_EDIT_PASTE_CLIPBOARD_NEW, "Paste from clipboard as new\tCtrl+Shift+V"),
    Item(1, ID_EDIT_DELETE, "Delete\tDel"),
    Item(1, ID_EDIT_TRIM_CROP, "Trim crop\tCtrl+T"),
    Separator(1),
    Item(1, ID_SELECT_ALL, "Select all\tCtrl+A"),
    Item(1, ID_SELECT_MULT, "Increase selection\tCtrl+Right"),
    Item(1, ID_SELECT_DIVIDE, "Decrease selection\tCtrl+Left"),
    Item(1, ID_EDIT_SET_SELECTION_RANGE, "Set selection range"),

    Popup(0, "View"),
    Item(1, ID_VIEW_TOOLBAR, "Default Toolbar"),
    Item(1, ID_VIEW_OPTION_TOOLBAR, "Option Toolbar"),
    Item(1, ID_VIEW_PLAYER_TOOLBAR, "Player Toolbar"),
    Item(1, ID_VIEW_ZOOM_TOOLBAR, "Zoom Toolbar"),
    Item(1, ID_VIEW_PROCESS_TOOLBAR, "Process Toolbar"),
    Item(1, ID_VIEW_TOOLS_TOOLBAR, "Tools Toolbar"),
    Item(1, ID_VIEW_MARKER_TOOLBAR, "Marker Toolbar"),
    Item(1, ID_VIEW_LOOP_TOOLBAR, "Loop Toolbar"),
    Item(1, ID_VIEW_AUTOMATION_TOOLBAR, "Volume automation Toolbar"),
    Item(1, ID_VIEW_VST_TOOLBAR, "VST Toolbar"),
    Item(1, ID_VIEW_VU_METER, "Vu Meter"),
    Item(1, ID_VIEW_OUTPUT_VOLUME, "Output volume"),
    Item(1, ID_VIEW_STATUS_BAR, "Status Bar"),
    Separator(1),
    Popup(1, "Zoom"),
    Item(2, ID_ZOOM_IN, "Zoom in (time)\tUp"),
    Item(2, ID_ZOOM_OUT, "Zoom out (time)\tDown"),
    Item(2, ID_ZOOM_SELECTION, "Zoom on selection (time)\tCtrl+E"),
    Item(2, ID_ZOOM_FULL, "Zoom out full\tCtrl+R"),
    Separator(2),
    Item(2, ID_ZOOM_AMP_IN, "Zoom in (amplitude)\tCtrl+Up"),
    Item(2, ID_ZOOM_AMP_OUT, "Zoom out (amplitude)\tCtrl+Down"),

    Popup(0, "Process"),
    Item(1, ID_PROCESS_FADE_IN, "Fade in (linear)\tAlt+H"),
    Item(1, ID_PROCESS_FADE_OUT, "Fade out (linear)\tAlt+J"),
    Popup(1, "Other fade"),
    Item(2, ID_PROCESS_FADE_IN_EXP, "Exponential fade in"),
    Item(2, ID_PROCESS_FADE_OUT_EXP, "Exponential fade out"),
    Item(2, ID_PROCESS_FADE_IN_SINUS, "Sinus fade in"),
    Item(2, ID_PROCESS_FADE_OUT_SINUS, "Sinus fade out"),
    Item(2, ID_PROCESS_FADE_IN_SQUARE, "Square fade in"),
    Item(2, ID_PROCESS_FADE_OUT_SQUARE, "Square fade out"),
    Item(2, ID_PROCESS_FADE_IN_CUBIC, "Cubic fade in"),
    Item(2, ID_PROCESS_FADE_OUT_CUBIC, "Cubic fade out"),
    Separator(1),
    Item(1, ID_PROCESS_MUTE, "Mute"),
    Item(1, ID_PROCESS_REVERSE, "Reverse"),
    Item(1, ID_PROCESS_INVERT, "Invert/Flip"),
    Item(1, ID_PROCESS_DC_REMOVER, "DC remover"),
    Popup(1, "Normalize"),
    Item(2, ID_PROCESS_NORMALIZE_0, "0dB"),
    Item(2, ID_PROCESS_NORMALIZE_03, "-0.3dB"),
    Item(2, ID_PROCESS_NORMALIZE_1, "-1dB"),
    Item(2, ID_PROCESS_NORMALIZE_6, "-6dB"),
    Item(2, ID_PROCESS_NORMALIZE_CUSTOM, "Custom"),
    Popup(1, "Volume"),
    Item(2, ID_PROCESS_VOLUME_MINUS_6, "-6dB"),
    Item(2, ID_PROCESS_VOLUME_PLUS_6, "+6dB"),
    Item(2, ID_VOLUME_CUSTOM, "Custom"),
    Item(1, ID_PROCESS_VOCAL_REMOVER, "Vocal remover"),
    Separator(1),
    Item(1, ID_PROCESS_SWAP_CHANNELS, "Swap channels"),
    Popup(1, "Convert to mono"),
    Item(2, ID_PROCESS_MONO_MIX_ACTIVE, "Mix all active channels"),
    Item(2, ID_PROCESS_MONO_MIX_ALL, "Mix all channels"),
    Item(2, ID_PROCESS_MONO_LEFT, "Left only"),
    Item(2, ID_PROCESS_MONO_RIGHT, "Right only"),
    Item(2, ID_PROCESS_MONO_CENTER, "Center only"),
    Item(2, ID_PROCESS_MONO_BACK_LEFT, "Back left only"),
    Item(2, ID_PROCESS_MONO_BACK_RIGHT, "Back right only"),
    Item(2, ID_PROCESS_MONO_AUX_LEFT, "Auxiliary left only"),
    Item(2, ID_PROCESS_MONO_AUX_RIGHT, "Auxiliary right only"),
    Item(1, ID_PROCESS_TO_STEREO, "Convert to stereo"),
    Popup(1, "Channel processing"),
    Item(2, ID_PROCESS_INSERT_CHANNEL, "Insert channel"),
    Separator(1),
    Popup(1, "Insert silence"),
    Item(2, ID_INSERT_SILENCE_START, "Insert 1s at start"),
    Item(2, ID_INSERT_SILENCE_END, "Insert 1 s at end"),
    Item(2, ID_INSERT_SILENCE_CUSTOM, "Custom"),
    Separator(1),
    Item(1, ID_PROCESS_RESAMPLE, "Resample"),
    Popup(1, "Pitch shift"),
    Item(2, ID_PITCH_SHIFT_SIMPLE, "Simple"),
    Item(2, ID_PITCH_SHIFT_FFT, "High precision FFT"),
    Item(1, ID_PROCESS_BIT_DEPTH, "Bit depth converter"),

    Popup(0, "Effects"),
    Popup(1, "Filter"),
    Item(2, ID_FILTER_MOVING_AVERAGE, "Moving average"),
    Item(2, ID_FILTER_RC, "RC filter"),
    Item(2, ID_FILTER_CHEBYSHEV, "Chebyshev"),
    Item(2, ID_FILTER_HIGH_PERFORMANCE, "High performance"),
    Item(2, ID_FILTER_BAND_PASS, "Band pass, band reject"),
    Popup(1, "Truncate"),
    Item(2, ID_PROCESS_TRUNCATE_6, "Truncate at -6dB"),
    Item(2, ID_PROCESS_TRUNCATE_12, "Truncate at -12dB"),
    Item(2, ID_TRUNCATE_CUSTOM, "Custom"),
    Item(1, ID_EFFECT_GAPPER, "Gapper"),

    Popup(0, "Automation"),
    Item(1, ID_AUTOMATION_CREATE, "Create volume"),
    Item(1, ID_AUTOMATION_DELETE, "Delete volume"),
    Item(1, ID_AUTOMATION_RESET, "Reset volume"),
    Item(1, ID_AUTOMATION_APPLY, "Apply volume"),
    Item(1, ID_AUTOMATION_REVERSE, "Reverse points"),
    Separator(1),
    Item(1, ID_AUTOMATION_REAL_TIME, "Real time"),
    Item(1, ID_AUTOMATION_LOCK, "Lock points"),

    Popup(0, "Tools"),
    Item(1, ID_TOOLS_STATISTICS, "Statistics\tS"),
    Item(1, ID_TOOLS_SPECTRUM, "Spectrum analysis\tF"),
    Item(1, ID_TOOLS_3D_SPECTRUM, "3D Spectrum analysis\tK"),
    Item(1, ID_TOOLS_SONOGRAM, "Sonogram\tG"),
    Item(1, ID_TOOLS_INPUT_OSCILLOSCOPE, "Input oscilloscope\tI"),
    Item(1, ID_TOOLS_OUTPUT_OSCILLOSCOPE, "Output oscilloscope\tO"),
    Separator(1),
    Popup(1, "Markers"),
    Item(2, ID_MARKER_CREATE, "Create marker\tM"),
    Item(2, ID_MARKER_MARK_SELECTION, "Mark selection"),
    Item(2, ID_MARKER_DELETE_ALL, "Delete all marker"),
    Separator(2),
    Item(2, ID_MARKER_NEXT, "Next marker\tTab"),
    Item(2, ID_MARKER_PREVIOUS, "Previous marker\tShift+Tab"),
    Item(2, ID_MARKER_GOTO, "Go to marker"),
    Separator(2),
    Item(2, ID_MARKER_COPY, "Copy marker in selection"),
    Item(2, ID_MARKER_PASTE, "Paste marker"),
    Separator(2),
    Item(2, ID_MARKER_LOCK, "Lock marker points"),
    Popup(1, "Loop"),
    Item(2, ID_LOOP_CREATE, "Create loop points\tL"),
    Item(2, ID_LOOP_DELETE, "Delete loop points"),
    Separator(2),
    Item(2, ID_LOOP_GOTO_START, "Go to loop start"),
    Item(2, ID_LOOP_GOTO_END, "Go to loop end"),
    Separator(2),
    Popup(2, "Crossfade loop"),
    Item(3, ID_LOOP_CROSSFADE_100, "100%"),
    Item(3, ID_LOOP_CROSSFADE_50, "50%"),
    Item(2, ID_LOOP_PROPERTIES, "Properties"),
    Separator(2),
    Item(2, ID_LOOP_LOCK, "Lock loop points"),
    Popup(1, "Slicing/Region"),
    Item(2, ID_REGION_MARKER_AT_GRID, "Set marker at grid line"),
    Item(2, ID_REGION_MARKER_AT_BPM, "Set marker at BPM"),
    Item(2, ID_REGION_AUTO_SLICE, "Auto slice region"),
    Item(2, ID_REGION_SCRAMBLE, "Scramble region"),
    Item(2, ID_REGION_SET_N, "Set N regions"),
    Popup(1, "Auto detect region"),
    Item(2, ID_REGION_AUTO_DETECT_60, "1 second -60dB"),
    Item(2, ID_REGION_AUTO_DETECT_50, "0.5 second -50dB"),
    Item(2, ID_REGION_AUTO_DETECT_CUSTOM, "Custom"),
    Popup(1, "Silence remover"),
    Item(2, ID_SILENCE_REMOVER_50, "0.2 second -50dB"),
    Item(2, ID_SILENCE_REMOVER_INF, "0.2 second -Inf dB"),
    Item(2, ID_SILENCE_REMOVER_CUSTOM, "Custom"),
    Popup(1, "Auto trim"),
    Item(2, ID_AUTO_TRIM_50, "-50 dB"),
    Item(2, ID_AUTO_TRIM_INF, "-Inf dB"),
    Item(2, ID_AUTO_TRIM_CUSTOM, "Custom"),
    Separator(1),
    Popup(1, "Synthesis"),
    Item(2, ID_SYNTHESIS_SIMPLE, "Simple"),
    Item(2, ID_SYNTH_DIRAC, "Dirac at cursor"),
    Item(2, ID_SYNTH_STEP, "Step at cursor"),
    Item(2, ID_SYNTH_IMPULSE_TRAIN, "Frequency impulse train"),
    Popup(2, "Frequency sweep"),
    Item(3, ID_SYNTH_SWEEP_EXP, "Exponential"),
    Item(3, ID_SYNTH_SWEEP_LINEAR, "Linear"),
    Item(1, ID_PROCESS_INTERPOLATE, "Interpolate\tCtrl+I"),
    Item(1, ID_TOOLS_EDIT_SINGLE_SAMPLE, "Edit single sample"),
    Separator(1),
    Item(1, ID_TOOLS_BPM_CALCULATOR, "BPM Calculator"),
    Item(1, ID_TOOLS_DELAY_CALCULATOR, "Delay calculator"),
    Item(1, ID_TOOLS_NOTE_CALCULATOR, "Note frequency calculator"),
    Separator(1),
    Item(1, ID_TOOLS_BATCH_PROCESSOR, "Batch processor\tB"),
    Popup(1, "VST"),
    Item(2, ID_VST_PROCESSING, "Processing"),
    Item(2, ID_VST_RACK, "VST Rack"),
    Item(2, ID_VST_APPLY, "Apply VST"),

    Popup(0, "Record"),
    Item(1, ID_RECORD_START, "Start"),
    Item(1, ID_RECORD_MONITOR, "Monitor input"),
    Item(1, ID_RECORD_DURING, "Record during ..."),

    Popup(0, "Options"),
    Item(1, ID_OPTIONS_AUDIO_CONFIGURATION, "Audio configuration"),
    Item(1, ID_OPTIONS_AUDIO_OUT_ROUTING, "Audio out routing"),
    Item(1, ID_OPTIONS_MIDI_CONFIGURATION, "Midi configuration"),
    Item(1, ID_OPTIONS_EDITOR_CONFIGURATION, "Editor configuration"),
    Item(1, ID_OPTIONS_KEYBOARD_SHORTCUTS, "Keyboard shortcuts"),
    Popup(1, "Color and skin configurations"),
    Item(2, ID_SKIN_LOAD, "Load skin"),
    Item(2, ID_SKIN_RESET, "Reset to default skin"),
    Item(2, ID_SKIN_EDITOR_COLORS, "Editor colors"),
    Separator(1),
    Item(1, ID_OPTIONS_LOOP, "Loop on/off"),
    Item(1, ID_OPTIONS_SELECTION_GRID_LINES, "Selection grid lines"),
    Item(1, ID_OPTIONS_HORIZONTAL_MARKER, "Horizontal marker"),
    Item(1, ID_OPTIONS_SNAP_ZERO, "Snap to zero crossing\tCtrl+B"),
    Popup(1, "Sample display"),
    Item(2, ID_SAMPLE_DISPLAY_SAMPLE, "Sample"),
    Item(2, ID_SAMPLE_DISPLAY_SECONDS, "Seconds"),
    Item(2, ID_SAMPLE_DISPLAY_MINUTES, "Minutes"),
    Item(2, ID_SAMPLE_DISPLAY_TIME, "Time format"),

    Popup(0, "Window"),
    Item(1, ID_WINDOW_CASCADE, "Cascade"),
    Item(1, ID_WINDOW_TILE_HORZ, "Tile"),
    Item(1, ID_WINDOW_CLOSE_ALL, "Close all"),

    Popup(0, "Help"),
    Item(1, ID_HELP_WEBSITE, "Website : online help, news..."),
    Item(1, ID_HELP_CHECK_UPDATE, "Check for update"),
    Separator(1),
    Item(1, ID_APP_ABOUT, "About Quorvane..."),
};

// The row of depth 0 is the submenu that is shown, and the commands sit below it at depth 1. The
// command ids used here are also in the main menu, so a choice made in either place sends the same
// command. The texts are kept separately and may differ: ID_VOLUME_CUSTOM reads "Volume" here, but
// "Custom" in the main menu, where its "Volume" heading gives the context. These texts carry no
// key after a tab, unlike "Cut\tCtrl+X" in the main menu.
constexpr CMenuItem kPopupDefault[] = {
    Popup(0, "Popup Default"),
    Item(1, ID_EDIT_CUT, "Cut"),
    Item(1, ID_EDIT_COPY, "Copy"),
    Item(1, ID_EDIT_PASTE, "Paste"),
    Item(1, ID_EDIT_PASTE_AND_MIX, "Paste and mix"),
    Item(1, ID_EDIT_PASTE_NEW_FILE, "Paste in new file"),
    Item(1, ID_EDIT_TRIM_CROP, "Trim crop"),
    Separator(1),
    Item(1, ID_MARKER_CREATE, "Create marker"),
    Item(1, ID_MARKER_MARK_SELECTION, "Mark selection"),
    Separator(1),
    Item(1, ID_PROCESS_MUTE, "Mute"),
    Item(1, ID_VOLUME_CUSTOM, "Volume"),
    Separator(1),
    Item(1, ID_FILE_PROPERTIES, "Properties"),
};

// These commands use the ID_AUTOM_POINT_ names, which appear in no other table here, whereas the
// "Automation" submenu of the main menu uses the ID_AUTOMATION_ names. Keep the two groups apart
// when editing: ID_AUTOM_POINT_RESET is "Reset point value (0dB)", while ID_AUTOMATION_RESET is
// "Reset volume". A text search for one of these point commands gets its result from this table.
constexpr CMenuItem kPopupAutom[] = {
    Popup(0, "Popup Autom"),
    Item(1, ID_AUTOM_POINT_DELETE, "Delete point"),
    Separator(1),
    Item(1, ID_AUTOM_POINT_LINEAR, "Linear point"),
    Item(1, ID_AUTOM_POINT_SMOOTH, "Smoothy point"),
    Item(1, ID_AUTOM_POINT_HOLD, "Hold point"),
    Item(1, ID_AUTOM_POINT_CURVE, "Curve point"),
    Separator(1),
    Item(1, ID_AUTOM_POINT_RESET, "Reset point value (0dB)"),
    Separator(1),
    Item(1, ID_AUTOM_POINT_CLONE, "Clone for all channel"),
};

// Even a menu with a single command needs the heading of depth 0, because that heading is the
// submenu that opens. The command has its own id, separate from ID_MARKER_DELETE_ALL in the main
// menu. Its text "Delete" is also used for other commands, so a text does not identify a command;
// the id does.
constexpr CMenuItem kPopupMarker[] = {
    Popup(0, "Popup Marker"),
    Item(1, ID_POPUP_MARKER_DELETE, "Delete"),
};

// Delete and Select have ids of their own, while ID_LOOP_PROPERTIES is the command found under
// Tools > Loop in the main menu. Deleting from here is ID_POPUP_LOOP_DELETE, not the main menu's
// ID_LOOP_DELETE, so a handler or a state change for one does not cover the other by itself.
constexpr CMenuItem kPopupLoop[] = {
    Popup(0, "Popup Loop"),
    Item(1, ID_POPUP_LOOP_DELETE, "Delete"),
    Item(1, ID_POPUP_LOOP_SELECT, "Select"),
    Item(1, ID_LOOP_PROPERTIES, "Properties"),
};

// Unlike the other pop-up tables, this one nests submenus inside the one that is shown: "Scale",
// "Width" and "Color" have depth 1 and their choices depth 2. The separator of depth 1 ends
// "Color", so the three commands after it stand beside the submenus and not inside the last one.
// Two of those, ID_RECORD_MONITOR and ID_VIEW_OUTPUT_VOLUME, are shared with the main menu under
// the same texts.
constexpr CMenuItem kPopupVuMeter[] = {
    Popup(0, "Popup Vu Meter"),
    Popup(1, "Scale"),
    Item(2, ID_VUMETER_SCALE_30, "30 dB"),
    Item(2, ID_VUMETER_SCALE_60, "60 dB"),
    Item(2, ID_VUMETER_SCALE_90, "90 dB"),
    Item(2, ID_VUMETER_SCALE_120, "120 dB"),
    Popup(1, "Width"),
    Item(2, ID_VUMETER_THIN, "Thin"),
    Item(2, ID_VUMETER_MEDIUM, "Medium"),
    Item(2, ID_VUMETER_LARGE, "Large"),
    Popup(1, "Color"),
    Item(2, ID_VUMETER_COLOR_DEFAULT, "Default"),
    Item(2, ID_VUMETER_COLOR_GREEN, "Green"),
    Item(2, ID_VUMETER_COLOR_BLUE, "Blue"),
    Item(2, ID_VUMETER_COLOR_CUSTOM, "Custom"),
    Separator(1),
    Item(1, ID_RECORD_MONITOR, "Monitor input"),
    Item(1, ID_VUMETER_RESET_CLIP, "Reset clip"),
    Item(1, ID_VIEW_OUTPUT_VOLUME, "Output volume"),
};

// The ids here are separate from the main menu's similar commands. "Select all" is
// ID_CHANNEL_SELECT_ALL here and ID_SELECT_ALL under Edit, and "Swap channel" is ID_CHANNEL_SWAP
// here but ID_PROCESS_SWAP_CHANNELS under Process. Replacing one id by the other would leave the
// text looking right while sending a different command.
constexpr CMenuItem kPopupDbBar[] = {
    Popup(0, "Popup DBBar"),
    Item(1, ID_CHANNEL_SELECT, "Select"),
    Item(1, ID_CHANNEL_DESELECT, "Deselect"),
    Item(1, ID_CHANNEL_SOLO, "Solo"),
    Item(1, ID_CHANNEL_SELECT_ALL, "Select all"),
    Separator(1),
    Item(1, ID_CHANNEL_INSERT, "Insert Channel"),
    Item(1, ID_CHANNEL_CLONE, "Clone Channel"),
    Item(1, ID_CHANNEL_DELETE, "Suppr channel"),
    Item(1, ID_CHANNEL_SWAP, "Swap channel"),
};

// Repeats the four choices of Options > Sample display with the same ids and texts, one level
// higher: depth 1 here, depth 2 there. A display format added to or renamed in one of the two
// tables has to be changed in the other as well for the menus to agree.
constexpr CMenuItem kPopupTime[] = {
    Popup(0, "Popup Time"),
    Item(1, ID_SAMPLE_DISPLAY_SAMPLE, "Sample"),
    Item(1, ID_SAMPLE_DISPLAY_SECONDS, "Seconds"),
    Item(1, ID_SAMPLE_DISPLAY_MINUTES, "Minutes"),
    Item(1, ID_SAMPLE_DISPLAY_TIME, "Time format"),
};

// Menu 143: the spectrum analysis window.
constexpr CMenuItem kSpectrumMenu[] = {
    Popup(0, "File"),
    Item(1, ID_SPECTRUM_OPEN, "Open"),
    Item(1, ID_SPECTRUM_SAVE, "Save as"),
    Separator(1),
    Item(1, ID_FILE_CLOSE, "Close"),
    Popup(0, "Setup"),
    Popup(1, "Display"),
    Item(2, ID_SPECTRUM_DISPLAY_LINE, "Line"),
    Item(2, ID_SPECTRUM_DISPLAY_RECTANGLE, "Rectangle"),
    Item(2, ID_SPECTRUM_DISPLAY_FILLED, "Filled rectangle"),
    Popup(1, "Windowing"),
    Item(2, ID_SPECTRUM_WINDOW_RECTANGULAR, "Rectangular"),
    Item(2, ID_SPECTRUM_WINDOW_BARTLETT, "Bartlett"),
    Item(2, ID_SPECTRUM_WINDOW_PAPOULIS, "Papoulis"),
    Item(2, ID_SPECTRUM_WINDOW_HANNING, "Hanning"),
    Item(2, ID_SPECTRUM_WINDOW_HAMMING, "Hamming"),
    Item(2, ID_SPECTRUM_WINDOW_BLACKMANN, "Blackmann"),
    Item(2, ID_SPECTRUM_WINDOW_BLACKMANN_HARRIS, "Blackmann-Harris"),
    Item(2, ID_SPECTRUM_WINDOW_GAUSSIAN_2_5, "Gaussian 2.5"),
    Item(2, ID_SPECTRUM_WINDOW_GAUSSIAN_5, "Gaussian 5.0"),
    Item(2, ID_SPECTRUM_WINDOW_GAUSSIAN_10, "Gaussian 10.0"),
    Item(1, ID_SPECTRUM_CONFIGURATION, "Configuration"),
    Popup(0, "Level"),
    Item(1, ID_SPECTRUM_LEVEL_60, "-60dB"),
    Item(1, ID_SPECTRUM_LEVEL_100, "-100dB"),
    Item(1, ID_SPECTRUM_LEVEL_150, "-150dB"),
    Item(1, ID_SPECTRUM_LEVEL_200, "-200dB"),
    Item(1, ID_SPECTRUM_LEVEL_CUSTOM, "Custom"),
    Item(0, ID_SPECTRUM_XLOG, "X Log scale"),
    Popup(0, "Display"),
    Item(1, ID_SPECTRUM_REFRESH, "Refresh"),
    Item(1, ID_SPECTRUM_AUTO_REFRESH, "Auto refresh"),
    Popup(0, "Memory"),
    Popup(1, "Memorize current in"),
    Item(2, ID_SPECTRUM_MEMORIZE_1, "Mem 1"),
    Item(2, ID_SPECTRUM_MEMORIZE_2, "Mem 2"),
    Popup(1, "Clear memory"),
    Item(2, ID_SPECTRUM_CLEAR_1, "Mem 1"),
    Item(2, ID_SPECTRUM_CLEAR_2, "Mem 2"),
    Item(2, ID_SPECTRUM_CLEAR_ALL, "All"),
    Popup(1, "Show / hide"),
    Item(2, ID_SPECTRUM_SHOW_MEM1, "Mem 1"),
    Item(2, ID_SPECTRUM_SHOW_MEM2, "Mem 2"),
    Popup(0, "Tools"),
    Item(1, ID_SPECTRUM_EXPORT_TEXT, "Export as text"),
};

// Menu 144: the oscilloscope window.
constexpr CMenuItem kOscilloscopeMenu[] = {
    Popup(0, "Settings"),
    Item(1, ID_SCOPE_PERSISTENCE, "Persistance"),
    Popup(0, "Type"),
    Item(1, ID_SCOPE_TYPE_SAMPLE, "Sample"),
    Item(1, ID_SCOPE_TYPE_PANNING, "Panning"),
    Item(1, ID_SCOPE_TYPE_FFT, "FFT"),
    Item(1, ID_SCOPE_TYPE_FLOWER, "Flower pan"),
    Item(1, ID_SCOPE_TYPE_SONOGRAM_BW, "Sonogram BW"),
    Item(1, ID_SCOPE_TYPE_SONOGRAM_COLOR, "Sonogram color"),
};

// Menu 147: the sonogram window.
constexpr CMenuItem kSonogramMenu[] = {
    Popup(0, "Settings"),
    Popup(1, "Display"),
    Item(2, ID_SONOGRAM_BLACK_WHITE, "Black and white"),
    Item(2, ID_SONOGRAM_COLOR, "Color"),
};

// Menu 148: the 3D spectrum window.
constexpr CMenuItem k3DSpectrumMenu[] = {
    Popup(0, "Settings"),
    Popup(1, "Display"),
    Item(2, ID_3D_BLACK_WHITE, "Black and White"),
    Item(2, ID_3D_COLOR, "Color"),
};

// A menu can be found only through its row here, so a new table needs one. Each span takes its
// length from its array, so rows can be added to a table without updating a count. The ids must
// differ within this list, as the first match wins, but they may equal ids of other resource
// kinds: 148 is both the 3D spectrum menu and the zoom toolbar. Keep the main menu first, because
// its texts then take precedence: ID_VOLUME_CUSTOM gives "Custom" and not the pop-up's "Volume".
constexpr CMenuResource kMenus[] = {
    {IDR_MAINFRAME, "Main", kMainMenu},
    {IDR_SPECTRUM_FRAME, "Spectrum", kSpectrumMenu},
    {IDR_OSCILLOSCOPE_FRAME, "Oscilloscope", kOscilloscopeMenu},
    {IDR_SONOGRAM_FRAME, "Sonogram", kSonogramMenu},
    {IDR_3D_SPECTRUM_FRAME, "3D Spectrum", k3DSpectrumMenu},
    {IDR_POPUP_DEFAULT, "Popup Default", kPopupDefault},
    {IDR_POPUP_AUTOM, "Popup Autom", kPopupAutom},
    {IDR_POPUP_MARKER, "Popup Marker", kPopupMarker},
    {IDR_POPUP_LOOP, "Popup Loop", kPopupLoop},
    {IDR_POPUP_VUMETER, "Popup Vu Meter", kPopupVuMeter},
    {IDR_POPUP_DBBAR, "Popup DBBar", kPopupDbBar},
    {IDR_POPUP_TIME, "Popup Time", kPopupTime},
};

} // namespace

// Gives callers the whole registry in search order, for work that has to visit every menu. The
// result is a read-only view and nothing is copied.
std::span<const CMenuResource> Menus()
{
  // The array converts to a span that carries its own length. Returning the view is valid after
  // the call because the array has static storage.
  return kMenus;
}

// Compares ids one by one, which is enough for a dozen entries and needs no sorting. Only menu
// resource ids belong here; command ids are looked up with FindMenuText().
const CMenuResource* FindMenu(unsigned id)
{
  // The loop variable has to be a reference, since its address is returned. With a copy, the
  // caller would get a pointer to a local that is gone after the return.
  for (const CMenuResource& menu : kMenus)
    if (menu.nId == id)
      return &menu;
  // Callers must test for null before they use the items.
  return nullptr;
}

// Searches the menus in registry order and the rows of each from top to bottom, and stops at the
// first match. The result is a new string, so the caller owns it. Id 0 is not a command id:
// headings and separators share it, and asking for it would return the first heading, "File".
std::string FindMenuText(unsigned commandId)
{
  // Submenus need no recursion, because the tables are flat and nested rows come up in the same
  // pass. The test for a text keeps a null pointer away from strchr below.
  for (const CMenuResource& menu : kMenus)
    for (const CMenuItem& item : menu.items)
      if (item.nId == commandId && item.pszText) {
        // Null when the text has no tab, as with "Close"; the whole text is then the result.
        const char* tab = std::strchr(item.pszText, '\t');
        // The distance from the start to the tab is the number of characters to keep. For
        // "New\tCtrl+N" the tab is at index 3, so the result is "New". The cast is there because a
        // pointer difference is signed and the string constructor takes an unsigned length.
        return tab ? std::string(item.pszText, static_cast<size_t>(tab - item.pszText))
                   : std::string(item.pszText);
      }
  // An empty string means that no menu has the command, so callers can tell this case apart
  // without a separate flag.
  return {};
}

} // namespace res
