#pragma once

// A document that holds one sound: what File > New, the binary import and
// the commands that make new documents (the recording stop, the pastes as
// new file) fill before the document shows. The program's document is
// one; the framework's test documents are not.

class CQuorvaneDoc;
class CWave;

class CSoundDocument {
public:
  virtual ~CSoundDocument() = default;
  virtual CWave& GetSound() = 0;
  virtual CQuorvaneDoc* GetQuorvaneDoc() = 0;
};
