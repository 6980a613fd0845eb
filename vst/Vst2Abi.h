/*
 * Fixes the memory layout and numbers through which the host and separately built plug-ins talk.
 * The entry point takes the host call-back and returns an AEffect; the host then calls through
 * that record's function pointers, and the plug-in calls back with the same argument shape. Field
 * order, field widths and enum values are therefore a contract: changing one breaks plug-ins
 * already built, even if everything here still compiles.
 */
#ifndef QUORVANE_VST_VST2ABI_H
#define QUORVANE_VST_VST2ABI_H

/* The binary interface of VST 2 plug-ins as this host speaks it: the
 * descriptor a plug-in's entry point returns, the two call-back shapes, the
 * time and speaker records handed over by address, and the opcode numbers
 * the host sends and answers. Written from the published x86-64 layout;
 * the static assertions at the end pin every offset the host relies on.
 * Plain C so the test plug-ins, which are C, share it with the host. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declared ahead of the struct because the function types below take an AEffect pointer and the
   struct in turn stores those function types. */
typedef struct AEffect AEffect;

/* dispatcher and host call-back: (effect, opcode, index, value, ptr, opt). */
typedef intptr_t (*VstDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                      void* ptr, float opt);
/* Both directions share one signature, so only the direction of the call tells which opcode list a
   number belongs to: 0 is effOpen towards the plug-in and audioMasterAutomate towards the host. */
typedef VstDispatcherProc VstHostCallback;
typedef void (*VstProcessProc)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
typedef void (*VstProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs, int32_t frames);
typedef void (*VstSetParameterProc)(AEffect* effect, int32_t index, float value);
typedef float (*VstGetParameterProc)(AEffect* effect, int32_t index);
/* The entry point ("VSTPluginMain", else "main"). */
typedef AEffect* (*VstEntryProc)(VstHostCallback host);

/* Natural alignment is part of the layout, so packing must not be applied. On x86-64 magic fills
   bytes 0 to 3 and four bytes of padding put dispatcher at 8; likewise flags at 56 is followed by
   padding that puts reserved1 at 64. */
struct AEffect {
  int32_t magic;
  VstDispatcherProc dispatcher;
  VstProcessProc process; /* accumulating: never called */
  VstSetParameterProc setParameter;
  VstGetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  intptr_t reserved1;
  intptr_t reserved2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  int32_t uniqueID;
  int32_t version;
  VstProcessProc processReplacing;
  VstProcessDoubleProc processDoubleReplacing;
  /* Keeps the record at its full size: on x86-64 the named fields end at 136, and 136 + 56 = 192.
     A field added before it would have to take its bytes from here. */
  char future[56];
};

/* Eight doubles take bytes 0 to 63, so the integers start at 64 and flags lands at 84. The valid
   bits in flags tell the reader which of the matching fields hold usable values. */
typedef struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  int32_t flags;
} VstTimeInfo;

typedef struct VstSpeakerProperties {
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  int32_t type;
  char future[28];
} VstSpeakerProperties;

typedef struct VstSpeakerArrangement {
  int32_t type;
  int32_t numChannels;
  /* Room for eight speakers is built in, whatever numChannels says: 8 bytes of header plus 8 * 112
     gives 904. */
  VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;

/* The order is top, left, bottom, right, not x, y, width, height. Edges 0, 0, 300, 400 mean 400
   wide by 300 high. */
typedef struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
} ERect;

/* Holds separate families of values: effFlags bits belong in AEffect.flags, the transport and
   valid bits in VstTimeInfo.flags. Bits combine with OR and are tested with AND, so 0x11 means an
   editor plus replacing processing. */
enum {
  kEffectMagic = 0x56737450, /* 'VstP' */

  effFlagsHasEditor = 0x1,
  effFlagsCanReplacing = 0x10,
  effFlagsProgramChunks = 0x20,
  effFlagsIsSynth = 0x100,

  kVstTransportPlaying = 0x2,
  kVstPpqPosValid = 0x200,
  kVstTempoValid = 0x400,
  kVstBarsValid = 0x800,
  kVstTimeSigValid = 0x2000,

  kSpeakerArrStereo = 1,
  kSpeakerL = 1,
  kSpeakerR = 2
};

/* Opcodes the host sends through the dispatcher. */
enum {
  /* Values are written out because the numbering has gaps; relying on automatic counting would
     shift the opcodes after each gap. */
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effGetChunk = 23,
  effSetChunk = 24,
  effGetProgramNameIndexed = 29,
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effIdle = 53,
  effGetVstVersion = 58
};

/* Opcodes plug-ins send to the host call-back. */
enum {
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterWantMidi = 6,
  audioMasterGetTime = 7,
  audioMasterTempoAt = 10,
  audioMasterGetNumAutomatableParameters = 11,
  audioMasterGetParameterQuantization = 12,
  audioMasterNeedIdle = 14,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetPreviousPlug = 20,
  audioMasterGetNextPlug = 21,
  audioMasterSetOutputSampleRate = 30,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42
};

#ifdef __cplusplus
}
/* C++ has static_assert as a keyword, while C11 spells it _Static_assert; the macro lets both
   languages run the same checks. */
#define QV_VST_STATIC_ASSERT static_assert
#else
#define QV_VST_STATIC_ASSERT _Static_assert
#endif

#if defined(__x86_64__)
/* Checked only on x86-64, where pointers and intptr_t take 8 bytes; these numbers would not fit a
   32-bit build. A failure here means the struct has moved away from the plug-in's view, so correct
   the struct, not the number. */
QV_VST_STATIC_ASSERT(sizeof(AEffect) == 192, "AEffect is 192 bytes");
QV_VST_STATIC_ASSERT(offsetof(AEffect, dispatcher) == 8, "dispatcher at 8");
QV_VST_STATIC_ASSERT(offsetof(AEffect, setParameter) == 24, "setParameter at 24");
QV_VST_STATIC_ASSERT(offsetof(AEffect, getParameter) == 32, "getParameter at 32");
QV_VST_STATIC_ASSERT(offsetof(AEffect, numPrograms) == 40, "numPrograms at 40");
QV_VST_STATIC_ASSERT(offsetof(AEffect, numOutputs) == 52, "numOutputs at 52");
QV_VST_STATIC_ASSERT(offsetof(AEffect, flags) == 56, "flags at 56");
QV_VST_STATIC_ASSERT(offsetof(AEffect, object) == 96, "object at 96");
QV_VST_STATIC_ASSERT(offsetof(AEffect, uniqueID) == 112, "uniqueID at 112");
QV_VST_STATIC_ASSERT(offsetof(AEffect, processReplacing) == 120, "processReplacing at 120");
QV_VST_STATIC_ASSERT(sizeof(VstTimeInfo) == 88, "VstTimeInfo is 88 bytes");
QV_VST_STATIC_ASSERT(offsetof(VstTimeInfo, tempo) == 32, "tempo at 32");
QV_VST_STATIC_ASSERT(offsetof(VstTimeInfo, timeSigNumerator) == 64, "time signature at 64");
QV_VST_STATIC_ASSERT(offsetof(VstTimeInfo, flags) == 84, "time flags at 84");
QV_VST_STATIC_ASSERT(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties is 112 bytes");
QV_VST_STATIC_ASSERT(offsetof(VstSpeakerProperties, type) == 80, "speaker type at 80");
QV_VST_STATIC_ASSERT(sizeof(VstSpeakerArrangement) == 904, "VstSpeakerArrangement is 904 bytes");
QV_VST_STATIC_ASSERT(sizeof(ERect) == 8, "ERect is 8 bytes");
#endif

#endif /* QUORVANE_VST_VST2ABI_H */
