/*
 * Answers, for a command id, which tip, prompt and icon the user interface shows. One constant
 * table holds the texts, and the lookups go through a single search by id. What a row leaves null
 * is filled in steps: a prompt falls back to the tip, and a tip to the menu text from res/Menus.h.
 * An icon has no fallback and comes back as an empty string. The table is constant, so the lookups
 * need no setup and change no state here.
 */
#include "res/Commands.h"

#include "res/CommandIds.h"
#include "res/Menus.h"

namespace res {

namespace {

// Each row gives id, tip, prompt and icon name. Null and "" differ: null asks for the fallback,
// while "" is a real, empty text that stops it. ID_3D_CLOSER uses "" so that its tip stays empty,
// whereas ID_SAMPLE_DISPLAY_SAMPLE has a null tip and takes the menu text. Icon names are bare,
// without folder or extension, and several commands may share one, as "zoom-in" shows. The search
// stops at the first match, so a second row for the same id would never be found.
constexpr CCommandInfo kCommands[] = {
    // Default toolbar.
    {ID_FILE_NEW, "New", "Create a new audio file", "file-new"},
    {ID_FILE_OPEN, "Open", "Open an existing audio file", "file-open"},
    {ID_FILE_SAVE, "Save", "Save the active audio file", "file-save"},
    {ID_EDIT_CUT, "Cut", "Cut the selection to the clipboard", "edit-cut"},
    {ID_EDIT_COPY, "Copy", "Copy the selection to the clipboard", "edit-copy"},
    {ID_EDIT_PASTE, "Paste", "Paste the clipboard at the cursor", "edit-paste"},
    {ID_EDIT_PASTE_AND_MIX, "Paste and mix", "Mix the clipboard into the sound at the cursor",
     "edit-paste-mix"},
    {ID_EDIT_TRIM_CROP, "Trim crop", "Keep only the selection", "edit-trim"},
    {ID_EDIT_UNDO, "Undo", "Undo the last change", "edit-undo"},
    {ID_APP_ABOUT, "About", "Program information and version", "help-about"},
    // Option toolbar.
    {ID_OPTIONS_AUDIO_CONFIGURATION, "Audio configuration", nullptr, "options-audio"},
    {ID_OPTIONS_MIDI_CONFIGURATION, "Midi configuration", nullptr, "options-midi"},
    {ID_OPTIONS_AUDIO_OUT_ROUTING, "Audio out routing", nullptr, "options-routing"},
    {ID_OPTIONS_EDITOR_CONFIGURATION, "Editor configuration", nullptr, "options-editor"},
    {ID_OPTIONS_SELECTION_GRID_LINES, "Selection grid lines", nullptr, "options-grid"},
    {ID_OPTIONS_HORIZONTAL_MARKER, "Horizontal marker", nullptr, "options-hmarker"},
    // Player toolbar.
    {ID_RECORD_START, "Record", "Start or stop recording", "record"},
    {ID_RECORD_MONITOR, "Monitor input with vu meter", nullptr, "record-monitor"},
    {ID_TRANSPORT_PLAY_FROM_START, "Play from start", nullptr, "play-from-start"},
    {ID_TRANSPORT_PLAY, "Play", nullptr, "play"},
    {ID_TRANSPORT_PAUSE, "Pause", nullptr, "pause"},
    {ID_TRANSPORT_STOP, "Stop", nullptr, "stop"},
    {ID_NAV_BACK_TO_START, "Back to start", nullptr, "back-to-start"},
    {ID_TRANSPORT_REWIND, "Rewind", nullptr, "rewind"},
    {ID_TRANSPORT_FAST_FORWARD, "Fast forward", nullptr, "fast-forward"},
    {ID_NAV_GO_TO_END, "Go to end", nullptr, "go-to-end"},
    {ID_OPTIONS_LOOP, "Loop on/off", nullptr, "loop"},
    {ID_TRANSPORT_PLAY_STOP, "Play / stop", nullptr, nullptr},
    // Zoom toolbar.
    {ID_ZOOM_IN, "Zoom in (time)", nullptr, "zoom-in"},
    {ID_ZOOM_OUT, "Zoom out (time)", nullptr, "zoom-out"},
    {ID_ZOOM_SELECTION, "Zoom on selection (time)", nullptr, "zoom-selection"},
    {ID_ZOOM_AMP_IN, "Zoom in (amplitude)", nullptr, "zoom-amp-in"},
    {ID_ZOOM_AMP_OUT, "Zoom out (amplitude)", nullptr, "zoom-amp-out"},
    {ID_SELECT_MULT, "Increase selection", nullptr, "select-mult"},
    {ID_SELECT_DIVIDE, "Decrease selection", nullptr, "select-divide"},
    // Process toolbar.
    {ID_PROCESS_NORMALIZE_0, "Normalize 0dB", nullptr, "normalize"},
    {ID_PROCESS_MONO_MIX_ALL, "Convert to mono: mix all channels", nullptr, "to-mono"},
    {ID_PROCESS_TO_STEREO, "Convert to stereo", nullptr, "to-stereo"},
    {ID_PROCESS_MUTE, "Mute", nullptr, "mute"},
    {ID_PROCESS_FADE_IN, "Fade in (linear)", nullptr, "fade-in"},
    {ID_PROCESS_FADE_OUT, "Fade out (linear)", nullptr, "fade-out"},
    // Tools toolbar.
    {ID_TOOLS_STATISTICS, "Statistics", nullptr, "statistics"},
    {ID_TOOLS_SPECTRUM, "2D Spectrum analysis", nullptr, "spectrum"},
    {ID_TOOLS_3D_SPECTRUM, "3D Spectrum analysis", nullptr, "spectrum-3d"},
    {ID_REGION_AUTO_DETECT_60, "Auto detect region", nullptr, "auto-region"},
    {ID_PROCESS_INTERPOLATE, "Interpolate", nullptr, "interpolate"},
    {ID_TOOLS_INPUT_OSCILLOSCOPE, "Input oscilloscope", nullptr, "oscilloscope"},
    {ID_TOOLS_EDIT_SINGLE_SAMPLE, "Edit single sample", nullptr, "pencil"},
    // Marker toolbar.
    {ID_MARKER_CREATE, "Create marker", nullptr, "marker-create"},
    {ID_MARKER_PREVIOUS, "Previous marker", nullptr, "marker-previous"},
    {ID_MARKER_NEXT, "Next marker", nullptr, "marker-next"},
    {ID_MARKER_MARK_SELECTION, "Mark selection", nullptr, "marker-selection"},
    {ID_MARKER_LOCK, "Lock marker points", nullptr, "marker-lock"},
    {ID_MARKER_DELETE_ALL, "Delete all marker", nullptr, "marker-delete"},
    // Loop toolbar.
    {ID_LOOP_CREATE, "Create loop points", nullptr, "loop-create"},
    {ID_LOOP_GOTO_START, "Go to loop start", nullptr, "loop-start"},
    {ID_LOOP_GOTO_END, "Go to loop end", nullptr, "loop-end"},
    {ID_LOOP_CROSSFADE_100, "Crossfade loop 100%", nullptr, "loop-crossfade"},
    {ID_LOOP_LOCK, "Lock loop points", nullptr, "loop-lock"},
    {ID_LOOP_DELETE, "Delete loop points", nullptr, "loop-delete"},
    // Volume automation toolbar.
    {ID_AUTOMATION_CREATE, "Create volume", nullptr, "autom-create"},
    {ID_AUTOMATION_APPLY, "Apply volume", nullptr, "autom-apply"},
    {ID_AUTOMATION_RESET, "Reset volume", nullptr, "autom-reset"},
    {ID_AUTOMATION_REVERSE, "Reverse points", nullptr, "autom-reverse"},
    {ID_AUTOMATION_DELETE, "Delete volume", nullptr, "autom-delete"},
    {ID_AUTOMATION_REAL_TIME, "Real time", "Apply the volume automation while playing", "autom-realtime"},
    {ID_AUTOMATION_LOCK, "Lock points", nullptr, "autom-lock"},
    // Sample display (also the time ruler's pop-up menu).
    {ID_SAMPLE_DISPLAY_SAMPLE, nullptr, "Display scale with sample number", nullptr},
    {ID_SAMPLE_DISPLAY_SECONDS, nullptr, "Display scale with only second format", nullptr},
    {ID_SAMPLE_DISPLAY_MINUTES, nullptr, "Display scale with only minutes format", nullptr},
    {ID_SAMPLE_DISPLAY_TIME, nullptr, "Display scale with only hours, minute, seconds & milli", nullptr},
    // Spectrum window toolbar.
    {ID_SPECTRUM_OPEN, "Load file", nullptr, "file-open"},
    {ID_SPECTRUM_SAVE, "Save file", nullptr, "file-save"},
    {ID_SPECTRUM_CONFIGURATION, "Configuration", nullptr, "configuration"},
    {ID_SPECTRUM_XLOG, "Log frequency display", nullptr, "log-scale"},
    {ID_SPECTRUM_FIND_PEAK, "Find peak", nullptr, "find-peak"},
    {ID_SPECTRUM_BACK, "Back in wave file", nullptr, "step-back"},
    {ID_SPECTRUM_UP, "Up in wave file", nullptr, "step-forward"},
    {ID_SPECTRUM_SHOW_MEM1, "Show hide mem 1", nullptr, "memory-1"},
    {ID_SPECTRUM_SHOW_MEM2, "Show hide mem 2", nullptr, "memory-2"},
    {ID_SPECTRUM_ZOOM_IN, "Zoom in", nullptr, "zoom-in"},
    {ID_SPECTRUM_ZOOM_OUT, "Zoom out", nullptr, "zoom-out"},
    {ID_SPECTRUM_NOTES_GRID, "Show notes grid", nullptr, "notes-grid"},
    // Sonogram window toolbar.
    {ID_SONOGRAM_CONFIGURATION, "Configuration", nullptr, "configuration"},
    {ID_SONOGRAM_STRIP, "Draw analysed sample buffer", nullptr, "sample-strip"},
    {ID_SONOGRAM_SATURATION_DOWN, "Decrease saturation level", nullptr, "saturation-down"},
    {ID_SONOGRAM_SATURATION_UP, "Increase saturation level", nullptr, "saturation-up"},
    // 3D spectrum window toolbar (its two distance buttons have no tip).
    {ID_3D_CONFIGURATION, "Configuration", nullptr, "configuration"},
    {ID_3D_CLOSER, "", "Move the view closer", "zoom-in"},
    {ID_3D_FARTHER, "", "Move the view farther away", "zoom-out"},
};

} // namespace

// The span covers the static table in its written order, grouped by toolbar, and stays valid for
// the whole run.
std::span<const CCommandInfo> CommandInfos()
{
  return kCommands;
}

// Scans the table from the top, so the rows need no sorting. The pointer refers to a static row
// and must not be freed. Many ids have no row, ID_FILE_CLOSE for one, so callers have to expect
// null.
const CCommandInfo* FindCommandInfo(unsigned id)
{
  for (const CCommandInfo& info : kCommands)
    if (info.nId == id)
      return &info;
  return nullptr;
}

// Yields the row's tip if there is one, even an empty one, and otherwise the menu text.
// ID_FILE_NEW gives "New"; ID_FILE_CLOSE has no row and goes to the menu lookup.
std::string CommandTip(unsigned id)
{
  const CCommandInfo* info = FindCommandInfo(id);
  // The row is tested before its field, since the search may have returned null. Testing the
  // pointer and not the length is what lets "" count as a tip.
  if (info && info->pszTip)
    return info->pszTip;
  return FindMenuText(id);
}

// ID_FILE_SAVE has a prompt of its own, "Save the active audio file". ID_TRANSPORT_PAUSE has none,
// so the result is its tip, "Pause".
std::string CommandPrompt(unsigned id)
{
  const CCommandInfo* info = FindCommandInfo(id);
  if (info && info->pszPrompt)
    return info->pszPrompt;
  // Going through CommandTip chains the fallbacks, so an id without a row still reaches the menu
  // text.
  return CommandTip(id);
}

// Builds the path from the bare icon name: ID_FILE_NEW gives ":/icons/file-new.svg". The result is
// empty for an id without a row and for a null icon, as with ID_TRANSPORT_PLAY_STOP, so callers
// should test for that before loading.
std::string CommandIconPath(unsigned id)
{
  const CCommandInfo* info = FindCommandInfo(id);
  if (!info || !info->pszIcon)
    return {};
  // The first piece has to be a std::string, because two plain character pointers cannot be joined
  // with +.
  return std::string(":/icons/") + info->pszIcon + ".svg";
}

} // namespace res
