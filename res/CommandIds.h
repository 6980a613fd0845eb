/*
 * Gives each command one number that the program's tables share. res/Accelerators.cpp narrows the
 * ids to 16 bits for its key table, and res/Commands.cpp looks up a command's tip, prompt and icon
 * by them. The sections group ids by topic, not by value, and their numbers interleave: 33015 is a
 * scope type, 33016 a region command and 33017 an ASIO one. A gap in one section may thus be taken
 * in another, so check a new id against the whole list and keep it at or below 65535.
 */
#pragma once

// Command ids: the numbers that menus, toolbars, accelerators and the MIDI
// remote control send, and that the command routing dispatches on. They
// are the ids the program's files and tables have always used (the
// keyboard-shortcut file, for one, names commands by them), so they never
// change.

// --- Framework ids ------------------------------------------------------
constexpr unsigned ID_FILE_NEW = 57600;
// The framework ids start at 57600 (0xE100), well clear of the program's own commands, which run
// from 32771 to 34040.
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_CLOSE = 57602;
constexpr unsigned ID_FILE_SAVE = 57603;
constexpr unsigned ID_FILE_SAVE_AS = 57604;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned ID_FILE_PRINT = 57607;
constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
constexpr unsigned ID_FILE_MRU_FILE1 = 57616; // ... ID_FILE_MRU_FILE1 + 15
// The file entries take 16 ids in a row, 57616 + 15 = 57631. An entry's index is its id minus
// ID_FILE_MRU_FILE1, so 57618 is index 2; no other command may be numbered inside the range.
constexpr unsigned ID_FILE_MRU_LAST = 57631;
// Two chords in the main frame's table send this id, Ctrl+C and Ctrl+Insert. ID_EDIT_PASTE
// likewise has Ctrl+V and Shift+Insert, so moving either shortcut means looking at two rows.
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_CUT = 57635;
constexpr unsigned ID_EDIT_PASTE = 57637;
constexpr unsigned ID_EDIT_UNDO = 57643;
constexpr unsigned ID_WINDOW_ARRANGE = 57649;
constexpr unsigned ID_WINDOW_CASCADE = 57650;
constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_NEXT_PANE = 57680;
constexpr unsigned ID_PREV_PANE = 57681;
constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
constexpr unsigned AFX_IDW_PANE_FIRST = 59648;
// 0xFF00 is 65280, which leaves 256 values up to 65535 for these entries in a 16-bit command
// field. A fixed id placed above it would collide with the entry of an open child.
constexpr unsigned AFX_IDM_FIRST_MDICHILD = 0xFF00; // Window menu entries of the open children

// --- Transport and navigation ------------------------------------------
constexpr unsigned ID_TRANSPORT_PLAY = 32771;
// The space bar sends this id. It is separate from ID_TRANSPORT_PLAY and ID_TRANSPORT_STOP, which
// have icons in res/Commands.cpp while this one has only a tip.
constexpr unsigned ID_TRANSPORT_PLAY_STOP = 32772;
constexpr unsigned ID_TRANSPORT_STOP = 32773;
constexpr unsigned ID_TRANSPORT_PLAY_FROM_START = 32774;
constexpr unsigned ID_TRANSPORT_PAUSE = 32775;
constexpr unsigned ID_TRANSPORT_REWIND = 32776;
constexpr unsigned ID_TRANSPORT_FAST_FORWARD = 32777;
// The Home key sends this id, but the player toolbar's "Back to start" is ID_NAV_BACK_TO_START.
// The End key and "Go to end" are split the same way, so routing one id of a pair does not cover
// the other.
constexpr unsigned ID_NAV_HOME = 33220;
constexpr unsigned ID_NAV_END = 33221;
constexpr unsigned ID_NAV_LEFT = 33222;
constexpr unsigned ID_NAV_RIGHT = 33223;
constexpr unsigned ID_NAV_PAGE_UP = 33224;
constexpr unsigned ID_NAV_PAGE_DOWN = 33225;
constexpr unsigned ID_NAV_BACK_TO_START = 33226;
constexpr unsigned ID_NAV_GO_TO_END = 33227;

// --- File ---------------------------------------------------------------
constexpr unsigned ID_FILE_IMPORT_BINARY = 32945;
constexpr unsigned ID_FILE_SAVE_SELECTION = 32958;
constexpr unsigned ID_EXPORT_REGIONS = 32991;
constexpr unsigned ID_FILE_PROPERTIES = 32992;
constexpr unsigned ID_EXPORT_TEXT = 32994;
constexpr unsigned ID_FILE_RELOAD = 33007;
// Ctrl+Shift+S sends this id, not ID_FILE_SAVE_AS, which has no key in the main frame's table.
constexpr unsigned ID_EXPORT_MP3 = 33023;
constexpr unsigned ID_EXPORT_RAW = 33148;

// --- Edit and selection ---------------------------------------------------
constexpr unsigned ID_EDIT_TRIM_CROP = 32782;
constexpr unsigned ID_EDIT_PASTE_AND_MIX = 32790;
constexpr unsigned ID_SELECT_ALL = 32792;
constexpr unsigned ID_SELECT_NONE = 32793;
constexpr unsigned ID_SELECT_TO_HOME = 32794;
constexpr unsigned ID_SELECT_TO_END = 32795;
// Ctrl+Right sends this id and Ctrl+Left ID_SELECT_DIVIDE; their tips read "Increase selection"
// and "Decrease selection". Shift with the same arrows sends the two EXTEND ids instead.
constexpr unsigned ID_SELECT_MULT = 32796;
constexpr unsigned ID_SELECT_DIVIDE = 32797;
constexpr unsigned ID_SELECT_EXTEND_RIGHT = 32802;
// Here left follows right, while ID_NAV_LEFT comes before ID_NAV_RIGHT. A direction must therefore
// be matched by name and not worked out from an offset.
constexpr unsigned ID_SELECT_EXTEND_LEFT = 32803;
constexpr unsigned ID_EDIT_DELETE = 32947;
constexpr unsigned ID_EDIT_PASTE_NEW_FILE = 32983;
constexpr unsigned ID_EDIT_SET_SELECTION_RANGE = 33000;
constexpr unsigned ID_EDIT_PASTE_MIX_AT_MARKER = 33019;
// Ctrl+Shift+V sends this id; ID_EDIT_PASTE_NEW_FILE is a command of its own with no key in that
// table.
constexpr unsigned ID_EDIT_PASTE_CLIPBOARD_NEW = 33134;
constexpr unsigned ID_ACCEL_NOTHING = 33135; // Ctrl+Shift+W: an accelerator that triggers nothing
constexpr unsigned ID_HISTORY = 33206;

// --- View ---------------------------------------------------------------
constexpr unsigned ID_ZOOM_IN = 32899;
constexpr unsigned ID_ZOOM_OUT = 32900;
constexpr unsigned ID_ZOOM_SELECTION = 32901;
constexpr unsigned ID_ZOOM_FULL = 32902;
// The Up and Down keys zoom in time, and with Ctrl held they send this id and ID_ZOOM_AMP_OUT for
// the amplitude.
constexpr unsigned ID_ZOOM_AMP_IN = 32903;
constexpr unsigned ID_ZOOM_AMP_OUT = 32904;
// Eleven ids in a row, 33061 to 33071, belong to this group, but the main toolbar and the status
// bar are not among them: they use the framework ids 59392 and 59393.
constexpr unsigned ID_VIEW_PROCESS_TOOLBAR = 33061;
constexpr unsigned ID_VIEW_TOOLS_TOOLBAR = 33062;
constexpr unsigned ID_VIEW_PLAYER_TOOLBAR = 33063;
constexpr unsigned ID_VIEW_AUTOMATION_TOOLBAR = 33064;
constexpr unsigned ID_VIEW_LOOP_TOOLBAR = 33065;
constexpr unsigned ID_VIEW_VU_METER = 33066;
constexpr unsigned ID_VIEW_OPTION_TOOLBAR = 33067;
constexpr unsigned ID_VIEW_VST_TOOLBAR = 33068;
constexpr unsigned ID_VIEW_MARKER_TOOLBAR = 33069;
constexpr unsigned ID_VIEW_ZOOM_TOOLBAR = 33070;
constexpr unsigned ID_VIEW_OUTPUT_VOLUME = 33071;
// F3 and F4 send the two AT_MOUSE ids, which are distinct from the ID_ZOOM_IN and ID_ZOOM_OUT of
// the Up and Down keys.
constexpr unsigned ID_ZOOM_IN_AT_MOUSE = 33300;
constexpr unsigned ID_ZOOM_OUT_AT_MOUSE = 33301;

// --- Record -------------------------------------------------------------
constexpr unsigned ID_RECORD_START = 32820;
constexpr unsigned ID_RECORD_MONITOR = 33109;
constexpr unsigned ID_RECORD_DURING = 33196;

// --- Process and effects ------------------------------------------------
constexpr unsigned ID_INSERT_SILENCE_START = 32821;
constexpr unsigned ID_INSERT_SILENCE_END = 32822;
constexpr unsigned ID_INSERT_SILENCE_CUSTOM = 32823;
constexpr unsigned ID_PROCESS_SWAP_CHANNELS = 32848;
constexpr unsigned ID_VOLUME_CUSTOM = 32928;
constexpr unsigned ID_PROCESS_RESAMPLE = 32960;
constexpr unsigned ID_FILTER_RC = 32968;
constexpr unsigned ID_FILTER_CHEBYSHEV = 32969;
constexpr unsigned ID_FILTER_MOVING_AVERAGE = 32977;
constexpr unsigned ID_PROCESS_BIT_DEPTH = 32993;
constexpr unsigned ID_PITCH_SHIFT_SIMPLE = 33003;
constexpr unsigned ID_TRUNCATE_CUSTOM = 33011;
constexpr unsigned ID_EFFECT_GAPPER = 33028;
constexpr unsigned ID_FILTER_HIGH_PERFORMANCE = 33187;
constexpr unsigned ID_FILTER_BAND_PASS = 33188;
constexpr unsigned ID_PITCH_SHIFT_FFT = 33190;
// The processing range 34000..34040.
constexpr unsigned ID_PROCESS_FADE_IN = 34000;
// The range has no gaps, 41 ids in all, so two comparisons can test for it. The fades form pairs
// from 34000 to 34009, with fade-in on the even number and its fade-out on the next. An id added
// after 34040 falls outside the range, and code that tests its ends would have to change too.
constexpr unsigned ID_PROCESS_FADE_OUT = 34001;
constexpr unsigned ID_PROCESS_FADE_IN_EXP = 34002;
constexpr unsigned ID_PROCESS_FADE_OUT_EXP = 34003;
constexpr unsigned ID_PROCESS_FADE_IN_SINUS = 34004;
constexpr unsigned ID_PROCESS_FADE_OUT_SINUS = 34005;
constexpr unsigned ID_PROCESS_FADE_IN_SQUARE = 34006;
constexpr unsigned ID_PROCESS_FADE_OUT_SQUARE = 34007;
constexpr unsigned ID_PROCESS_FADE_IN_CUBIC = 34008;
constexpr unsigned ID_PROCESS_FADE_OUT_CUBIC = 34009;
constexpr unsigned ID_PROCESS_REVERSE = 34010;
constexpr unsigned ID_PROCESS_INVERT = 34011;
constexpr unsigned ID_PROCESS_MUTE = 34012;
constexpr unsigned ID_PROCESS_DC_REMOVER = 34013;
// The only one of the five normalize ids with a row in res/Commands.cpp, where its tip is
// "Normalize 0dB". The others get their tip from the menu text.
constexpr unsigned ID_PROCESS_NORMALIZE_0 = 34014;
constexpr unsigned ID_PROCESS_NORMALIZE_03 = 34015;
constexpr unsigned ID_PROCESS_NORMALIZE_1 = 34016;
constexpr unsigned ID_PROCESS_NORMALIZE_6 = 34017;
constexpr unsigned ID_PROCESS_NORMALIZE_CUSTOM = 34018;
constexpr unsigned ID_PROCESS_VOCAL_REMOVER = 34019;
constexpr unsigned ID_PROCESS_VOLUME_MINUS_6 = 34020;
constexpr unsigned ID_PROCESS_VOLUME_PLUS_6 = 34021;
constexpr unsigned ID_PROCESS_MONO_MIX_ALL = 34022;
constexpr unsigned ID_PROCESS_MONO_MIX_ACTIVE = 34023;
constexpr unsigned ID_PROCESS_MONO_LEFT = 34024;
constexpr unsigned ID_PROCESS_MONO_RIGHT = 34025;
constexpr unsigned ID_PROCESS_MONO_CENTER = 34026;
constexpr unsigned ID_PROCESS_MONO_BACK_LEFT = 34027;
constexpr unsigned ID_PROCESS_MONO_BACK_RIGHT = 34028;
constexpr unsigned ID_PROCESS_MONO_AUX_LEFT = 34029;
constexpr unsigned ID_PROCESS_MONO_AUX_RIGHT = 34030;
constexpr unsigned ID_PROCESS_INSERT_CHANNEL = 34031;
constexpr unsigned ID_PROCESS_TO_STEREO = 34032;
constexpr unsigned ID_PROCESS_TRUNCATE_6 = 34033;
constexpr unsigned ID_PROCESS_TRUNCATE_12 = 34034;
// The five SYNTH ids lie inside the processing range, so a range test catches them as well.
// ID_SYNTHESIS_SIMPLE, at 32844, lies outside it.
constexpr unsigned ID_SYNTH_IMPULSE_TRAIN = 34035;
constexpr unsigned ID_SYNTH_DIRAC = 34036;
constexpr unsigned ID_SYNTH_STEP = 34037;
constexpr unsigned ID_SYNTH_SWEEP_LINEAR = 34038;
constexpr unsigned ID_SYNTH_SWEEP_EXP = 34039;
constexpr unsigned ID_PROCESS_INTERPOLATE = 34040;

// --- Automation ---------------------------------------------------------
constexpr unsigned ID_AUTOMATION_CREATE = 33031;
constexpr unsigned ID_AUTOMATION_DELETE = 33032;
constexpr unsigned ID_AUTOMATION_RESET = 33033;
constexpr unsigned ID_AUTOMATION_APPLY = 33034;
constexpr unsigned ID_AUTOMATION_REVERSE = 33035;
constexpr unsigned ID_AUTOMATION_REAL_TIME = 33037;
constexpr unsigned ID_AUTOM_POINT_DELETE = 33044;
constexpr unsigned ID_AUTOM_POINT_LINEAR = 33045;
constexpr unsigned ID_AUTOM_POINT_SMOOTH = 33046;
constexpr unsigned ID_AUTOM_POINT_HOLD = 33047;
constexpr unsigned ID_AUTOM_POINT_CLONE = 33048;
constexpr unsigned ID_AUTOM_POINT_CURVE = 33049;
constexpr unsigned ID_AUTOM_POINT_RESET = 33050;
// This id stands apart from the other automation commands at 33031 to 33037, and the point
// commands at 33044 to 33050 lie between them. One range test cannot cover the group without also
// taking in unrelated ids such as ID_OPTIONS_HORIZONTAL_MARKER, 33059.
constexpr unsigned ID_AUTOMATION_LOCK = 33082;

// --- Tools: markers, loops, regions, analysis, calculators ------------------
constexpr unsigned ID_LOOP_CREATE = 32817;
constexpr unsigned ID_LOOP_DELETE = 32818;
constexpr unsigned ID_LOOP_PROPERTIES = 32819;
constexpr unsigned ID_MARKER_CREATE = 32824;
constexpr unsigned ID_MARKER_DELETE_ALL = 32825;
constexpr unsigned ID_TOOLS_STATISTICS = 32826;
constexpr unsigned ID_TOOLS_SPECTRUM = 32833;
constexpr unsigned ID_TOOLS_3D_SPECTRUM = 32835;
constexpr unsigned ID_TOOLS_INPUT_OSCILLOSCOPE = 32837;
constexpr unsigned ID_SYNTHESIS_SIMPLE = 32844;
constexpr unsigned ID_TOOLS_SONOGRAM = 32845;
constexpr unsigned ID_MARKER_LOCK = 32854;
constexpr unsigned ID_LOOP_LOCK = 32855;
constexpr unsigned ID_TOOLS_OUTPUT_OSCILLOSCOPE = 32878;
constexpr unsigned ID_REGION_AUTO_DETECT_60 = 32921;
constexpr unsigned ID_REGION_AUTO_DETECT_CUSTOM = 32922;
constexpr unsigned ID_TOOLS_BATCH_PROCESSOR = 32937;
constexpr unsigned ID_MARKER_NEXT = 32951;
constexpr unsigned ID_MARKER_PREVIOUS = 32952;
constexpr unsigned ID_MARKER_GOTO = 32953;
constexpr unsigned ID_MARKER_COPY = 32954;
constexpr unsigned ID_MARKER_PASTE = 32955;
constexpr unsigned ID_LOOP_GOTO_START = 32956;
constexpr unsigned ID_LOOP_GOTO_END = 32957;
constexpr unsigned ID_MARKER_MARK_SELECTION = 32959;
// Not next to its sibling ID_REGION_AUTO_DETECT_60, which is 32921; the variants have to be
// handled by name.
constexpr unsigned ID_REGION_AUTO_DETECT_50 = 32961;
constexpr unsigned ID_AUTO_TRIM_50 = 32980;
constexpr unsigned ID_AUTO_TRIM_INF = 32981;
constexpr unsigned ID_AUTO_TRIM_CUSTOM = 32982;
constexpr unsigned ID_SILENCE_REMOVER_CUSTOM = 32997;
constexpr unsigned ID_SILENCE_REMOVER_50 = 32998;
constexpr unsigned ID_SILENCE_REMOVER_INF = 32999;
constexpr unsigned ID_REGION_MARKER_AT_BPM = 33002;
constexpr unsigned ID_REGION_MARKER_AT_GRID = 33016;
constexpr unsigned ID_LOOP_CROSSFADE_100 = 33020;
constexpr unsigned ID_LOOP_CROSSFADE_50 = 33021;
constexpr unsigned ID_POPUP_MARKER_DELETE = 33076;
constexpr unsigned ID_POPUP_LOOP_DELETE = 33077;
constexpr unsigned ID_POPUP_LOOP_SELECT = 33083;
constexpr unsigned ID_TOOLS_EDIT_SINGLE_SAMPLE = 33085;
constexpr unsigned ID_REGION_AUTO_SLICE = 33112;
constexpr unsigned ID_REGION_SCRAMBLE = 33113;
constexpr unsigned ID_REGION_SET_N = 33114;
constexpr unsigned ID_TOOLS_BPM_CALCULATOR = 33142;
constexpr unsigned ID_TOOLS_DELAY_CALCULATOR = 33145;
constexpr unsigned ID_TOOLS_NOTE_CALCULATOR = 33161;
// The three Tools > VST entries (the VST dialog bar's buttons share them).
constexpr unsigned ID_VST_PROCESSING = 33208;
constexpr unsigned ID_VST_RACK = 33209;
constexpr unsigned ID_VST_APPLY = 33210;

// --- Options and help ----------------------------------------------------
constexpr unsigned ID_OPTIONS_LOOP = 32781;
constexpr unsigned ID_OPTIONS_SELECTION_GRID_LINES = 32800;
constexpr unsigned ID_SAMPLE_DISPLAY_SAMPLE = 32807;
// The four display ids run from 32807 to 32810. Their rows in res/Commands.cpp have a prompt but a
// null tip, so the tip comes from the menu text.
constexpr unsigned ID_SAMPLE_DISPLAY_SECONDS = 32808;
constexpr unsigned ID_SAMPLE_DISPLAY_MINUTES = 32809;
constexpr unsigned ID_SAMPLE_DISPLAY_TIME = 32810;
constexpr unsigned ID_OPTIONS_MIDI_CONFIGURATION = 32985;
constexpr unsigned ID_OPTIONS_AUDIO_CONFIGURATION = 32986;
constexpr unsigned ID_OPTIONS_AUDIO_OUT_ROUTING = 32987;
constexpr unsigned ID_OPTIONS_EDITOR_CONFIGURATION = 32989;
constexpr unsigned ID_ASIO_TEST_FILE = 33017;
constexpr unsigned ID_ASIO_CONTROL_PANEL = 33018;
constexpr unsigned ID_OPTIONS_HORIZONTAL_MARKER = 33059;
constexpr unsigned ID_OPTIONS_SNAP_ZERO = 33106;
constexpr unsigned ID_WINDOW_CLOSE_ALL = 33136;
constexpr unsigned ID_SKIN_LOAD = 33143;
constexpr unsigned ID_SKIN_RESET = 33144;
constexpr unsigned ID_HELP_WEBSITE = 33146;
constexpr unsigned ID_SKIN_EDITOR_COLORS = 33191;
constexpr unsigned ID_HELP_CHECK_UPDATE = 33197;
constexpr unsigned ID_OPTIONS_KEYBOARD_SHORTCUTS = 33207;

// --- Channels (waveform view and its channel bar) --------------------------
constexpr unsigned ID_CHANNEL_DESELECT = 33097;
constexpr unsigned ID_CHANNEL_SELECT = 33098;
constexpr unsigned ID_CHANNEL_SOLO = 33099;
constexpr unsigned ID_CHANNEL_SELECT_ALL = 33100;
constexpr unsigned ID_CHANNEL_DELETE = 33101;
constexpr unsigned ID_CHANNEL_INSERT = 33102;
constexpr unsigned ID_CHANNEL_CLONE = 33103;
constexpr unsigned ID_CHANNEL_SWAP = 33104;
// Sixteen ids in a row; the index is the id minus this one. Key 3 sends 33320 + 2 = 33322, index
// 2. Only the first four have keys in the main frame's table.
constexpr unsigned ID_CHANNEL_TOGGLE_FIRST = 33320; // ... 33335
constexpr unsigned ID_CHANNEL_TOGGLE_LAST = 33335;

// --- Level meter pop-up menu ------------------------------------------------
constexpr unsigned ID_VUMETER_SCALE_30 = 33400;
constexpr unsigned ID_VUMETER_SCALE_60 = 33401;
constexpr unsigned ID_VUMETER_SCALE_90 = 33402;
constexpr unsigned ID_VUMETER_SCALE_120 = 33403;
constexpr unsigned ID_VUMETER_THIN = 33404;
constexpr unsigned ID_VUMETER_MEDIUM = 33405;
constexpr unsigned ID_VUMETER_LARGE = 33406;
constexpr unsigned ID_VUMETER_COLOR_DEFAULT = 33407;
constexpr unsigned ID_VUMETER_COLOR_GREEN = 33408;
constexpr unsigned ID_VUMETER_COLOR_BLUE = 33409;
// This id sits between the colour ids 33407 to 33409 and ID_VUMETER_COLOR_CUSTOM at 33411. A range
// test from the default to the custom colour would therefore take a clip reset for a colour.
constexpr unsigned ID_VUMETER_RESET_CLIP = 33410;
constexpr unsigned ID_VUMETER_COLOR_CUSTOM = 33411;

// --- Analysis windows (their own menus and toolbars) -------------------------
constexpr unsigned ID_SCOPE_PERSISTENCE = 32828;
constexpr unsigned ID_SCOPE_TYPE_SAMPLE = 32874;
constexpr unsigned ID_SCOPE_TYPE_PANNING = 32875;
constexpr unsigned ID_SCOPE_TYPE_FFT = 32876;
// The scope types are not consecutive: three start at 32874, two at 33014 and the last is 33137. A
// type cannot be had by subtracting a first id.
constexpr unsigned ID_SCOPE_TYPE_FLOWER = 33014;
constexpr unsigned ID_SCOPE_TYPE_SONOGRAM_BW = 33015;
constexpr unsigned ID_SCOPE_TYPE_SONOGRAM_COLOR = 33137;
constexpr unsigned ID_SPECTRUM_LEVEL_CUSTOM = 32871;
constexpr unsigned ID_SPECTRUM_XLOG = 32873;
constexpr unsigned ID_SPECTRUM_REFRESH = 32880;
constexpr unsigned ID_SPECTRUM_DISPLAY_LINE = 32884;
constexpr unsigned ID_SPECTRUM_DISPLAY_RECTANGLE = 32885;
constexpr unsigned ID_SPECTRUM_DISPLAY_FILLED = 32886;
constexpr unsigned ID_SPECTRUM_WINDOW_RECTANGULAR = 32888;
// The ten window ids run without a gap from 32888 to 32897, so ID_SPECTRUM_WINDOW_HAMMING is index
// 3. Only 32898 is free behind them, as 32899 is ID_ZOOM_IN.
constexpr unsigned ID_SPECTRUM_WINDOW_BARTLETT = 32889;
constexpr unsigned ID_SPECTRUM_WINDOW_HANNING = 32890;
constexpr unsigned ID_SPECTRUM_WINDOW_HAMMING = 32891;
constexpr unsigned ID_SPECTRUM_WINDOW_BLACKMANN = 32892;
constexpr unsigned ID_SPECTRUM_WINDOW_BLACKMANN_HARRIS = 32893;
constexpr unsigned ID_SPECTRUM_WINDOW_GAUSSIAN_2_5 = 32894;
constexpr unsigned ID_SPECTRUM_WINDOW_PAPOULIS = 32895;
constexpr unsigned ID_SPECTRUM_WINDOW_GAUSSIAN_5 = 32896;
constexpr unsigned ID_SPECTRUM_WINDOW_GAUSSIAN_10 = 32897;
constexpr unsigned ID_SPECTRUM_EXPORT_TEXT = 32939;
// The four fixed levels are consecutive, but ID_SPECTRUM_LEVEL_CUSTOM is far off at 32871 and
// needs its own case.
constexpr unsigned ID_SPECTRUM_LEVEL_60 = 33086;
constexpr unsigned ID_SPECTRUM_LEVEL_100 = 33087;
constexpr unsigned ID_SPECTRUM_LEVEL_150 = 33088;
constexpr unsigned ID_SPECTRUM_LEVEL_200 = 33089;
constexpr unsigned ID_SPECTRUM_CONFIGURATION = 33149;
constexpr unsigned ID_SPECTRUM_FIND_PEAK = 33162;
constexpr unsigned ID_SPECTRUM_SHOW_MEM1 = 33168;
// Each memory has three ids in the order show, memorize, clear. Those of the second are the
// first's plus 3: 33169 + 3 = 33172.
constexpr unsigned ID_SPECTRUM_MEMORIZE_1 = 33169;
constexpr unsigned ID_SPECTRUM_CLEAR_1 = 33170;
constexpr unsigned ID_SPECTRUM_SHOW_MEM2 = 33171;
constexpr unsigned ID_SPECTRUM_MEMORIZE_2 = 33172;
constexpr unsigned ID_SPECTRUM_CLEAR_2 = 33173;
constexpr unsigned ID_SPECTRUM_BACK = 33174;
// The counterpart of ID_SPECTRUM_BACK: its tip reads "Up in wave file" and its icon is
// step-forward, so it is not a zoom or level command.
constexpr unsigned ID_SPECTRUM_UP = 33175;
constexpr unsigned ID_SPECTRUM_ZOOM_IN = 33177;
constexpr unsigned ID_SPECTRUM_ZOOM_OUT = 33178;
constexpr unsigned ID_SPECTRUM_CLEAR_ALL = 33181;
constexpr unsigned ID_SPECTRUM_OPEN = 33182;
constexpr unsigned ID_SPECTRUM_SAVE = 33184;
constexpr unsigned ID_SPECTRUM_NOTES_GRID = 33185;
constexpr unsigned ID_SPECTRUM_AUTO_REFRESH = 33205;
// This id and ID_3D_FARTHER have an empty tip on purpose in res/Commands.cpp, which keeps the menu
// text from being used in its place.
constexpr unsigned ID_3D_CLOSER = 33150;
constexpr unsigned ID_3D_FARTHER = 33151;
constexpr unsigned ID_3D_BLACK_WHITE = 33153;
constexpr unsigned ID_3D_COLOR = 33155;
constexpr unsigned ID_3D_CONFIGURATION = 33167;
constexpr unsigned ID_SONOGRAM_COLOR = 33122;
// Black and white follows colour here, while in the 3D ids it comes first, 33153 before 33155. The
// two pairs cannot share offset arithmetic.
constexpr unsigned ID_SONOGRAM_BLACK_WHITE = 33123;
constexpr unsigned ID_SONOGRAM_STRIP = 33163;
constexpr unsigned ID_SONOGRAM_CONFIGURATION = 33164;
constexpr unsigned ID_SONOGRAM_SATURATION_UP = 33165;
constexpr unsigned ID_SONOGRAM_SATURATION_DOWN = 33166;
