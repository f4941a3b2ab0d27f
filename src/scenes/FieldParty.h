#pragma once
// The party record as the field sees it: the world's questions about members, items,
// timers and steps answered from it, and its faces read from the face folder.

#include <functional>

#include "party/LGD_PartyInfo.h"

class TAssetFinder;
struct TWorldHooks;

// The hooks must not outlive the party record.
void ConnectPartyToWorld(TWorldHooks& hooks, TLcfgPartyInfo& party);

// Loads a face cell from the face folder; a face that is missing leaves the sheet
// cleared rather than stopping the game. The finder must outlive the loader.
std::function<void(TVesperSheet&, const TFaceRef&)> FaceLoader(TAssetFinder& assets);
