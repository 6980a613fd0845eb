/*
 * Maps string ids to fixed texts through one constant table, which LoadString() searches from the
 * front.
 */
#include "res/Strings.h"

namespace res {

namespace {

struct CStringEntry {
  unsigned nId;
  const char* pszText;
};

// Texts are stored raw: the caller must fill in %d with an int and %s with a C string. In the
// document template's text, line breaks separate the fields and empty ones hold their position, so
// none may be dropped.
constexpr CStringEntry kStrings[] = {
    {IDS_DOC_TEMPLATE, "Quorvane\n\nQuorva\n\n\nQuorvane.Document\nQuorva Document"},
    {IDS_SYNTH_SINUS, "Sinus"},
    {IDS_SYNTH_SQUARE, "Square"},
    {IDS_SYNTH_RAMP_UP, "Ramp up"},
    {IDS_SYNTH_RAMP_DOWN, "Ramp down"},
    {IDS_SYNTH_TRIANGLE, "Triangle"},
    {IDS_SYNTH_WHITE_NOISE, "White noise"},
    {IDS_SYNTH_ABS_SINUS, "Abs sinus"},
    {IDS_SYNTH_ABS_SQUARE, "Abs square"},
    {IDS_VOLUME_ERROR, "Volume error"},
    {IDS_DURATION_ERROR, "Duration error"},
    {IDS_FREQUENCY_ERROR, "Frequency error"},
    {IDS_PROPERTIES, "Properties"},
    {IDS_STATISTICS, "Statistics"},
    {IDS_NO_LOOP, "No loop point detected: create loop points first!"},
    {IDS_UNABLE_TO_LOAD, "Unable to load file"},
    {IDS_UNABLE_TO_EXPORT_MP3, "Unable to export mp3 file. Make sure lame encoder is installed"},
    {IDS_UNABLE_TO_SAVE, "Unable to save file"},
    {IDS_UNABLE_TO_OPEN, "Unable to open file"},
    {IDS_UNABLE_TO_CREATE_RECORDING, "Unable to create recording file"},
    {IDS_UNABLE_TO_START_AUDIO_IN, "Unable to start audio driver in"},
    {IDS_MIDI_IN_FAILED, "Unable to start midi in driver"},
    {IDS_SYNTH_RED_NOISE, "Red noise (brownian)"},
    {IDS_SYNTH_DIRAC_TRAIN, "Dirac train"},
    {IDS_CONFIRM_CHANNEL_DELETE, "Are you sure, the channel %d will be suppressed?"},
    {IDS_WEBSITE_URL, "https://quorvane.example/"},
    {IDS_SAVE_MODIFIED, "This file:\r\n%s\r\nhas been modified, save modifications?"},
    {IDS_MEMORY_ERROR, "Memory allocation error"},
    {IDS_NO_AUDIO_FILE, "No audio file, create or load audio file first"},
    {IDS_VST_RACK_EMPTY, "VST Rack empty, insert VST effect first"},
};

} // namespace

// The returned pointer refers to a literal, so it stays valid and must not be freed or written to.
const char* LoadString(unsigned id)
{
  // The first match wins, so a second entry with the same id would never be found.
  for (const CStringEntry& entry : kStrings)
    if (entry.nId == id)
      return entry.pszText;
  // Callers must check for null before they format or show the text.
  return nullptr;
}

} // namespace res
