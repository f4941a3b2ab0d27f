#pragma once
// The windows of a scene take their style and their system sounds from the runtime
// system state and the database's battle settings; this is the one place that says how.

#include "windows/GameWindows.h"

class TLcfgSystem;
class TLctDataBase;

class TSystemWindowServices : public TWindowServices {
 public:
  // Both must outlive the object.
  TSystemWindowServices(TLcfgSystem& system, const TLctDataBase& dataBase) : system_(system), dataBase_(dataBase) {}

  TWindowStyle Style() const override;
  void PlaySound(TSystemSound sound) override;

 private:
  TLcfgSystem& system_;
  const TLctDataBase& dataBase_;
};
