/*
 * Builds the field's message window and wires it both ways. ConnectWindow fills the window's hooks
 * so that it reads options, names, gold, variables and the face from the runtime system state, and
 * ConnectHeroes later rebinds names and gold once the party exists. Connect gives the interpreters
 * hooks that query and drive the window. In each frame the caller runs ClearReopenedMark, Update
 * and Draw in that order, and ShowPool fills the window from the pool when an interpreter has
 * nothing else to show.
 */
#include "scenes/FieldMessages.h"

#include "files/LD_DataBase.h"
#include "graphics/VesperDraw.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "state/GameContext.h"
#include "state/LcfgSystem.h"
#include "world/LGD_World.h"

namespace {

// The closing state at which the frame is drawn even when late.
constexpr int32_t kDrawWhenLatePhase = 7;

}  // namespace

// The window is built from services_ and hooks_, which are declared before it and so already
// exist. The hooks stay empty until ConnectWindow fills them, right after construction.
TFieldMessages::TFieldMessages(TGameContext& context, TWorld& world)
    : context_(context),
      world_(world),
      services_(context.system, context.dataBase),
      window_({context.draw.Screen(), context.input, context.system.Graphic(), services_}, hooks_) {
  ConnectWindow();
}

void TFieldMessages::ConnectWindow() {
  TLcfgSystem& system = context_.system;
  // The lambdas capture the system or this by reference, so every call reads the state as it is
  // then, not as it was when the hooks were connected.
  hooks_.inField = [&system] { return system.SceneIndex == kSceneField; };
  hooks_.options = [&system] {
    return TMessageOptions{system.MessageTransparent != 0, system.MessagePosition, system.MessageAvoidsHero != 0};
  };
  hooks_.heroScreenY = [this] { return world_.Party().ScreenY(); };
  hooks_.getVariable = [&system](int32_t id) { return system.GetVariable(id); };
  hooks_.setVariable = [&system](int32_t id, int32_t value) { system.SetVariable(id, value); };
  // Until the heroes are connected, names are the database's and hero 0 has none.
  hooks_.heroName = [this](int32_t n) {
    const TLcfPlayerItem* hero = context_.dataBase.Heroes.Find(n);
    return hero ? hero->Name : std::string();
  };
  // Until the party is connected there is no gold.
  hooks_.gold = [] { return 0; };
  hooks_.currency = [this] { return context_.dataBase.Terms.Term(tmCurrency); };
  hooks_.testPlay = [this] { return testPlay; };
  hooks_.face = [&system]() -> TVesperSheet* { return system.FaceShown() ? &system.FaceSheet() : nullptr; };
  hooks_.faceRight = [&system] { return system.FaceRight != 0; };
}

void TFieldMessages::ConnectHeroes(const TLcfgPlayer& heroes, const TLcfgPartyInfo& party) {
  // Hero 0 is the party's leader while the party has one.
  hooks_.heroName = [&heroes, &party](int32_t n) {
    const TLcfgPlayerItem* leader = n == 0 ? party.MemberAt(0) : nullptr;
    const TLcfgPlayerItem* hero = leader ? leader : heroes.Find(n);
    return hero ? hero->GetName() : std::string();
  };
  hooks_.gold = [&party] { return party.Gold; };
}

void TFieldMessages::Connect(TScripterHooks& hooks) {
  TLcfgSystem& system = context_.system;
  hooks.messages = this;
  hooks.messageShown = [this] { return window_.Exists(); };
  // A new message may start once the window has begun closing, but only if it was shown before.
  hooks.messageTakesNew = [this] { return window_.ClosingState() != 0 && window_.ShownBefore(); };
  // Busy means that the window exists and is not closing (state 0).
  hooks.messageBusy = [this] { return window_.Exists() && window_.ClosingState() == 0; };
  hooks.closeMessage = [this] { window_.Close(); };
  hooks.clearMessageFace = [&system] {
    system.FaceName.clear();
    system.LoadFace();
  };
  hooks.setMessageOptions = [&system](bool transparent, int32_t position, bool avoidsHero, bool eventsRun) {
    system.MessageTransparent = transparent;
    system.MessagePosition = position;
    system.MessageAvoidsHero = avoidsHero;
    system.MessageLetsEventsRun = eventsRun;
  };
  hooks.setMessageFace = [&system](const TMessageFace& face) {
    system.FaceName = face.name;
    system.FaceIndex = face.index;
    system.FaceRight = face.right;
    system.FaceMirrored = face.mirrored;
    system.FaceEnabled = !face.name.empty();
    system.LoadFace();
  };
  hooks.showMessagePool = [this](TLcfgBaseScripter& scripter, int32_t lineLimit) { return ShowPool(scripter, lineLimit); };
}

void TFieldMessages::ClearReopenedMark() {
  // The shown-before mark is cleared only while the window is closing, meaning its state is above
  // zero.
  if (window_.ClosingState() > 0) window_.ClearShownBefore();
}

bool TFieldMessages::Update() {
  window_.Update();
  // This is true only at closing state 7, the one state at which the frame is drawn even when it
  // is late.
  return window_.ClosingState() == kDrawWhenLatePhase;
}

void TFieldMessages::Open(bool fromEvent) {
  eventMessage = fromEvent;
  window_.Open();
}

bool TFieldMessages::ShowPool(TLcfgBaseScripter& scripter, int32_t lineLimit) {
  if (pool_.Count() == 0) return false;
  // A window that exists, in any state other than 1, is left as it is, but the call still answers
  // true, so it counts as busy.
  if (window_.Exists() && window_.ClosingState() != 1) return true;
  Open(false);
  // When FillWindow returns true, the scripter waits on the message; otherwise the window that was
  // just opened starts closing at once.
  if (pool_.FillWindow(window_, lineLimit)) {
    scripter.WaitingForMessage = 1;
  } else {
    window_.StartClose();
  }
  return true;
}
