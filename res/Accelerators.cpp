/*
 * Holds the main frame's built-in shortcuts as one constant table and hands it out as a read-only
 * view. Each row joins a modifier mask, a key code and an id from res/CommandIds.h. The helpers
 * above the table run at compile time, so it needs no setup call.
 */
#include "res/Accelerators.h"

#include "res/CommandIds.h"

namespace res {

namespace {

// The masks combine as bits: V is 0x01 | 0x02 = 0x03, and VCS adds 0x08 and 0x04 to give 0x0F.
constexpr uint8_t V = FVIRTKEY | FNOINVERT;
constexpr uint8_t VS = V | FSHIFT;
constexpr uint8_t VC = V | FCONTROL;
constexpr uint8_t VCS = V | FCONTROL | FSHIFT;
constexpr uint8_t VA = V | FALT;

// Needs upper case: 'A' gives 0x41, but 'a' would give 0x61, just past VK_NUMPAD0, and name
// another key.
constexpr uint16_t Key(char c)
{
  return static_cast<uint16_t>(c);
}

// The cast drops higher bits silently, so an id must not exceed 65535.
constexpr uint16_t Cmd(unsigned id)
{
  return static_cast<uint16_t>(id);
}

// No two rows share both mask and key, so their order decides nothing yet; a repeated pair would
// lose to the earlier row. Function keys count from VK_F1: VK_F1 + 2 is F3.
constexpr ACCEL kMainFrame[] = {
    {V, Key('1'), Cmd(ID_CHANNEL_TOGGLE_FIRST)},
    {V, Key('2'), Cmd(ID_CHANNEL_TOGGLE_FIRST + 1)},
    {V, Key('3'), Cmd(ID_CHANNEL_TOGGLE_FIRST + 2)},
    {V, Key('4'), Cmd(ID_CHANNEL_TOGGLE_FIRST + 3)},
    {VC, Key('A'), Cmd(ID_SELECT_ALL)},
    {VCS, Key('A'), Cmd(ID_SELECT_NONE)},
    {V, Key('B'), Cmd(ID_TOOLS_BATCH_PROCESSOR)},
    {VC, Key('B'), Cmd(ID_OPTIONS_SNAP_ZERO)},
    {VC, Key('C'), Cmd(ID_EDIT_COPY)},
    {VC, Key('E'), Cmd(ID_ZOOM_SELECTION)},
    {V, Key('F'), Cmd(ID_TOOLS_SPECTRUM)},
    {V, Key('G'), Cmd(ID_TOOLS_SONOGRAM)},
    {VA, Key('H'), Cmd(ID_PROCESS_FADE_IN)},
    {V, Key('I'), Cmd(ID_TOOLS_INPUT_OSCILLOSCOPE)},
    {VC, Key('I'), Cmd(ID_PROCESS_INTERPOLATE)},
    {VA, Key('J'), Cmd(ID_PROCESS_FADE_OUT)},
    {V, Key('K'), Cmd(ID_TOOLS_3D_SPECTRUM)},
    {V, Key('L'), Cmd(ID_LOOP_CREATE)},
    {V, Key('M'), Cmd(ID_MARKER_CREATE)},
    {VC, Key('N'), Cmd(ID_FILE_NEW)},
    {V, Key('O'), Cmd(ID_TOOLS_OUTPUT_OSCILLOSCOPE)},
    {VC, Key('O'), Cmd(ID_FILE_OPEN)},
    {VCS, Key('O'), Cmd(ID_ASIO_CONTROL_PANEL)},
    {VC, Key('P'), Cmd(ID_FILE_PRINT)},
    {VCS, Key('P'), Cmd(ID_ASIO_TEST_FILE)},
    {VC, Key('R'), Cmd(ID_ZOOM_FULL)},
    {V, Key('S'), Cmd(ID_TOOLS_STATISTICS)},
    {VC, Key('S'), Cmd(ID_FILE_SAVE)},
    {VCS, Key('S'), Cmd(ID_EXPORT_MP3)},
    {VC, Key('T'), Cmd(ID_EDIT_TRIM_CROP)},
    {VC, Key('V'), Cmd(ID_EDIT_PASTE)},
    {VCS, Key('V'), Cmd(ID_EDIT_PASTE_CLIPBOARD_NEW)},
    {V, VK_DELETE, Cmd(ID_EDIT_DELETE)},
    {V, VK_DOWN, Cmd(ID_ZOOM_OUT)},
    {VC, VK_DOWN, Cmd(ID_ZOOM_AMP_OUT)},
    {V, VK_END, Cmd(ID_NAV_END)},
    {VS, VK_END, Cmd(ID_SELECT_TO_END)},
    {V, static_cast<uint16_t>(VK_F1 + 2), Cmd(ID_ZOOM_IN_AT_MOUSE)},
    {V, static_cast<uint16_t>(VK_F1 + 3), Cmd(ID_ZOOM_OUT_AT_MOUSE)},
    {V, static_cast<uint16_t>(VK_F1 + 4), Cmd(ID_HISTORY)},
    {V, static_cast<uint16_t>(VK_F1 + 5), Cmd(ID_NEXT_PANE)},
    {VS, static_cast<uint16_t>(VK_F1 + 5), Cmd(ID_PREV_PANE)},
    {V, VK_HOME, Cmd(ID_NAV_HOME)},
    {VS, VK_HOME, Cmd(ID_SELECT_TO_HOME)},
    {VC, VK_INSERT, Cmd(ID_EDIT_COPY)},
    {VS, VK_INSERT, Cmd(ID_EDIT_PASTE)},
    {V, VK_LEFT, Cmd(ID_NAV_LEFT)},
    {VC, VK_LEFT, Cmd(ID_SELECT_DIVIDE)},
    {VS, VK_LEFT, Cmd(ID_SELECT_EXTEND_LEFT)},
    {V, VK_NEXT, Cmd(ID_NAV_PAGE_DOWN)},
    {V, VK_PRIOR, Cmd(ID_NAV_PAGE_UP)},
    {V, VK_RIGHT, Cmd(ID_NAV_RIGHT)},
    {VC, VK_RIGHT, Cmd(ID_SELECT_MULT)},
    {VS, VK_RIGHT, Cmd(ID_SELECT_EXTEND_RIGHT)},
    {V, VK_SPACE, Cmd(ID_TRANSPORT_PLAY_STOP)},
    {V, VK_TAB, Cmd(ID_MARKER_NEXT)},
    {VS, VK_TAB, Cmd(ID_MARKER_PREVIOUS)},
    {V, VK_UP, Cmd(ID_ZOOM_IN)},
    {VC, VK_UP, Cmd(ID_ZOOM_AMP_IN)},
    {VCS, Key('W'), Cmd(ID_ACCEL_NOTHING)},
    {VC, Key('X'), Cmd(ID_EDIT_CUT)},
    {VC, Key('Z'), Cmd(ID_EDIT_UNDO)},
};

} // namespace

// The span refers to the static table, so it stays valid for the whole run and nothing is copied.
std::span<const ACCEL> MainFrameAccelerators()
{
  return kMainFrame;
}

} // namespace res
