#pragma once
// The pieces of a small database that battle tests fight with: heroes with flat
// parameter curves and the attack command, and the death condition.
#include <array>
#include <cstdint>
#include <string>

#include "files/LD_DataBase.h"

namespace battledb {

// Max HP, max SP, attack, defence, spirit, agility at every level.
using TParameters = std::array<uint16_t, kCurveParameters>;

// Heroes 1..count, each with the attack command only.
inline void AddHeroes(TLctDataBase& db, int32_t count, const TParameters& values) {
  db.Heroes.Resize(count);
  for (int32_t id = 1; id <= count; ++id) {
    TLcfPlayerItem& hero = *db.Heroes.Find(id);
    hero.Name = count == 1 ? "Hero" : "Hero" + std::to_string(id);
    hero.InitialLevel = 1;
    hero.MaxLevel = 99;
    hero.BattleCommands.fill(0);
    hero.BattleCommands[0] = 1;  // attack
    for (int32_t p = 0; p < kCurveParameters; ++p) {
      for (int32_t level = 0; level < kCurveLevels; ++level) {
        hero.ParameterCurves[static_cast<size_t>(p * kCurveLevels + level)] = values[static_cast<size_t>(p)];
      }
    }
  }
  db.BattleSystem.Commands.ById(1).Name = "Attack";
  db.BattleSystem.Commands.ById(1).Type = 0;
}

// Condition 1: dead, unable to act; `lasting` keeps it after the battle.
inline TLcfStatusItem& AddDeath(TLctDataBase& db, bool lasting) {
  db.Conditions.Resize(1);
  TLcfStatusItem& death = *db.Conditions.Find(1);
  death.Name = "Dead";
  death.Restriction = 1;
  death.Priority = 100;
  death.Persistence = lasting ? 1 : 0;
  return death;
}

}  // namespace battledb
