#pragma once
// The process-wide objects a scene works with, handed to every scene at creation so
// that tests can build a scene on fakes.

class TVesperDraw;
class TMultiInput;
class TRandom;
class TLcfgSystem;
class TLctDataBase;
class TLcfMapTree;
class TLcfgSaveData;

struct TGameContext {
  TVesperDraw& draw;
  TMultiInput& input;
  TRandom& random;
  TLcfgSystem& system;
  TLctDataBase& dataBase;
  TLcfMapTree& mapTree;
  TLcfgSaveData& saveData;
};
