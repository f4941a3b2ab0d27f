#pragma once
// The small window that shows the party's gold and the currency word.

#include <cstdint>
#include <functional>
#include <string>

#include "windows/GameWindows.h"

class TLcfGoldWindow : public TLcfWindow {
 public:
  // Either source may be empty: 0 gold, no currency word.
  TLcfGoldWindow(const TWindowContext& context, std::function<int32_t()> gold, std::function<std::string()> currency)
      : TLcfWindow(context), gold_(std::move(gold)), currency_(std::move(currency)) {}

  void Refresh() override;
  void Update() override;

 private:
  std::function<int32_t()> gold_;
  std::function<std::string()> currency_;
};
