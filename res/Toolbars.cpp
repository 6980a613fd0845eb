/*
 * Holds the fixed button layout of the toolbars and hands it out as a list or by id. An array of
 * command ids for each bar feeds one table row, which joins the bar's resource id, its title and a
 * view of that array. ToolBars exposes the whole table and FindToolBar searches the same one, so
 * both lead to the same rows. The data is constant with static storage, so the spans and pointers
 * handed out stay valid for the whole run, need no freeing and depend on no set-up call.
 */
#include "res/Toolbars.h"

#include "res/CommandIds.h"
#include "res/Resource.h"

namespace res {

namespace {

// Short alias that lets the gaps stand out in the lists below. Its value is 0, so a real command
// must not have id 0, or its button would read as a gap.
constexpr unsigned S = kToolbarSeparator;

// Separators take up entries of their own, so an index here is not a button number: ID_EDIT_CUT is
// at index 4 but is the fourth button, index 3 once the separator is skipped. The 12 entries make
// 10 buttons.
constexpr unsigned kDefault[] = {
    ID_FILE_NEW,           ID_FILE_OPEN,      ID_FILE_SAVE, S, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
    ID_EDIT_PASTE_AND_MIX, ID_EDIT_TRIM_CROP, ID_EDIT_UNDO, S, ID_APP_ABOUT};
constexpr unsigned kOption[] = {ID_OPTIONS_AUDIO_CONFIGURATION,
                                ID_OPTIONS_MIDI_CONFIGURATION,
                                ID_OPTIONS_AUDIO_OUT_ROUTING,
                                ID_OPTIONS_EDITOR_CONFIGURATION,
                                S,
                                ID_OPTIONS_SELECTION_GRID_LINES,
                                ID_OPTIONS_HORIZONTAL_MARKER};
constexpr unsigned kPlayer[] = {ID_RECORD_START,
                                ID_RECORD_MONITOR,
                                S,
                                ID_TRANSPORT_PLAY_FROM_START,
                                S,
                                ID_TRANSPORT_PLAY,
                                ID_TRANSPORT_PAUSE,
                                ID_TRANSPORT_STOP,
                                ID_NAV_BACK_TO_START,
                                ID_TRANSPORT_REWIND,
                                ID_TRANSPORT_FAST_FORWARD,
                                ID_NAV_GO_TO_END,
                                S,
                                ID_OPTIONS_LOOP};
constexpr unsigned kZoom[] = {ID_ZOOM_IN,     ID_ZOOM_OUT,     S, ID_ZOOM_SELECTION, S,
                              ID_ZOOM_AMP_IN, ID_ZOOM_AMP_OUT, S, ID_SELECT_MULT,    ID_SELECT_DIVIDE};
constexpr unsigned kProcess[] = {ID_PROCESS_NORMALIZE_0, ID_PROCESS_MONO_MIX_ALL, ID_PROCESS_TO_STEREO,
                                 ID_PROCESS_MUTE,        ID_PROCESS_FADE_IN,      ID_PROCESS_FADE_OUT};
constexpr unsigned kTools[] = {
    ID_TOOLS_STATISTICS,    ID_TOOLS_SPECTRUM,           ID_TOOLS_3D_SPECTRUM,       ID_REGION_AUTO_DETECT_60,
    ID_PROCESS_INTERPOLATE, ID_TOOLS_INPUT_OSCILLOSCOPE, ID_TOOLS_EDIT_SINGLE_SAMPLE};
constexpr unsigned kMarker[] = {ID_MARKER_CREATE,         ID_MARKER_PREVIOUS, ID_MARKER_NEXT,
                                ID_MARKER_MARK_SELECTION, ID_MARKER_LOCK,     ID_MARKER_DELETE_ALL};
constexpr unsigned kLoop[] = {ID_LOOP_CREATE,        ID_LOOP_GOTO_START, ID_LOOP_GOTO_END,
                              ID_LOOP_CROSSFADE_100, ID_LOOP_LOCK,       ID_LOOP_DELETE};
constexpr unsigned kAutomation[] = {ID_AUTOMATION_CREATE,  ID_AUTOMATION_APPLY,  ID_AUTOMATION_RESET,
                                    ID_AUTOMATION_REVERSE, ID_AUTOMATION_DELETE, ID_AUTOMATION_REAL_TIME,
                                    ID_AUTOMATION_LOCK};
constexpr unsigned kSpectrum[] = {ID_SPECTRUM_OPEN,
                                  ID_SPECTRUM_SAVE,
                                  S,
                                  ID_SPECTRUM_CONFIGURATION,
                                  ID_SPECTRUM_XLOG,
                                  ID_SPECTRUM_FIND_PEAK,
                                  S,
                                  ID_SPECTRUM_BACK,
                                  ID_SPECTRUM_UP,
                                  S,
                                  ID_SPECTRUM_SHOW_MEM1,
                                  ID_SPECTRUM_SHOW_MEM2,
                                  S,
                                  ID_SPECTRUM_ZOOM_IN,
                                  ID_SPECTRUM_ZOOM_OUT,
                                  S,
                                  ID_SPECTRUM_NOTES_GRID};
constexpr unsigned kSonogram[] = {ID_SONOGRAM_CONFIGURATION, ID_SONOGRAM_STRIP, S,
                                  ID_SONOGRAM_SATURATION_DOWN, ID_SONOGRAM_SATURATION_UP};
constexpr unsigned k3DSpectrum[] = {ID_3D_CONFIGURATION, ID_3D_CLOSER, ID_3D_FARTHER};

// The spans refer to the arrays above and take their lengths from them, so a button added to an
// array needs no change here, while a new bar needs both an array and a row. Ids must stay unique,
// because FindToolBar stops at the first match.
constexpr CToolBarResource kToolBars[] = {
    {IDR_TOOLBAR_DEFAULT, "Default", kDefault},
    {IDR_TOOLBAR_OPTION, "Option", kOption},
    {IDR_TOOLBAR_PLAYER, "Player", kPlayer},
    {IDR_TOOLBAR_ZOOM, "Zoom", kZoom},
    {IDR_TOOLBAR_PROCESS, "Process", kProcess},
    {IDR_TOOLBAR_TOOLS, "Tools", kTools},
    {IDR_TOOLBAR_MARKER, "Marker", kMarker},
    {IDR_TOOLBAR_LOOP, "Loop", kLoop},
    {IDR_TOOLBAR_AUTOMATION, "Volume automation", kAutomation},
    {IDR_SPECTRUM_TOOLBAR, "Spectrum", kSpectrum},
    {IDR_SONOGRAM_TOOLBAR, "Sonogram", kSonogram},
    {IDR_3D_SPECTRUM_TOOLBAR, "3D Spectrum", k3DSpectrum},
};

} // namespace

std::span<const CToolBarResource> ToolBars()
{
  return kToolBars;
}

const CToolBarResource* FindToolBar(unsigned id)
{
  // The loop variable must stay a reference: the address returned is that of the table row itself,
  // whereas the address of a copy would dangle after the return.
  for (const CToolBarResource& bar : kToolBars)
    if (bar.nId == id)
      return &bar;
  return nullptr;
}

} // namespace res
