#pragma once

// The string table: fixed texts that more than one place shows, by id.

namespace res {

constexpr unsigned IDS_DOC_TEMPLATE = 128; // the document template's strings
// The synthesizer's waveform names, in its dialog's order.
constexpr unsigned IDS_SYNTH_SINUS = 63446;
constexpr unsigned IDS_SYNTH_SQUARE = 63447;
constexpr unsigned IDS_SYNTH_RAMP_UP = 63448;
constexpr unsigned IDS_SYNTH_RAMP_DOWN = 63449;
constexpr unsigned IDS_SYNTH_TRIANGLE = 63450;
constexpr unsigned IDS_SYNTH_WHITE_NOISE = 63451;
constexpr unsigned IDS_SYNTH_ABS_SINUS = 63452;
constexpr unsigned IDS_SYNTH_ABS_SQUARE = 63453;
constexpr unsigned IDS_SYNTH_RED_NOISE = 63472;
constexpr unsigned IDS_SYNTH_DIRAC_TRAIN = 63473;
constexpr unsigned IDS_VOLUME_ERROR = 63454;
constexpr unsigned IDS_DURATION_ERROR = 63455;
constexpr unsigned IDS_FREQUENCY_ERROR = 63456;
constexpr unsigned IDS_PROPERTIES = 63457;
constexpr unsigned IDS_STATISTICS = 63458;
constexpr unsigned IDS_NO_LOOP = 63461;
constexpr unsigned IDS_UNABLE_TO_LOAD = 63462;
constexpr unsigned IDS_UNABLE_TO_EXPORT_MP3 = 63463;
constexpr unsigned IDS_UNABLE_TO_SAVE = 63465;
constexpr unsigned IDS_UNABLE_TO_OPEN = 63466;
constexpr unsigned IDS_UNABLE_TO_CREATE_RECORDING = 63467;
constexpr unsigned IDS_UNABLE_TO_START_AUDIO_IN = 63469;
constexpr unsigned IDS_MIDI_IN_FAILED = 63471;
constexpr unsigned IDS_CONFIRM_CHANNEL_DELETE = 63475;
// The project's web address: the About box, the help bar and
// Help > Website all open it.
constexpr unsigned IDS_WEBSITE_URL = 63481;
constexpr unsigned IDS_SAVE_MODIFIED = 63483;
constexpr unsigned IDS_MEMORY_ERROR = 63484;
constexpr unsigned IDS_NO_AUDIO_FILE = 63485;
constexpr unsigned IDS_VST_RACK_EMPTY = 63486;

// The text of a string, or null for an unknown id.
const char* LoadString(unsigned id);

} // namespace res
