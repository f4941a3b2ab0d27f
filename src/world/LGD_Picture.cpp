/*
 * Holds the state of each numbered picture, glides it toward target values frame by frame and
 * draws it through a zoom, rotate or wave blit. Show sets the current, base and target values
 * together; MoveTo sets only the targets and a frame count; Update moves every value a share of
 * the way left. LoadSheets loads one image into two sheets; with a transparent colour each sheet
 * keeps one half, so the halves can draw at different transparencies. TLcfgPicture owns pictures 1
 * to 100, shifts the map-scrolling ones as the map scrolls, and saves them as a count followed by
 * number and record pairs.
 */
#include "world/LGD_Picture.h"

#include <algorithm>
#include <cmath>

#include "assets/AssetFinder.h"
#include "files/LcfStream.h"
#include "world/LGD_Screen.h"
#include "world/RealField.h"
#include "files/LD_TableRecordMembers.h"

namespace {

using R = TLcfgPictureItem;
using F = TFieldRows<R>;

// Passed to the wave blit together with WavePhase, which Update advances by 8 each frame.
constexpr int32_t kWavePeriod = 32;
// Positions start as script values and drift with the map scroll; a rotation grows by
// its power every frame. Far beyond anything a game reaches, short of overflow.
constexpr double kMaxCoordinate = 1e12;
constexpr double kMaxAngle = 1e15;
// A multiple of 256: the wave and the rotation use only their remainders by 256.
constexpr int32_t kPhaseWrap = 1 << 30;

// The angle as the drawing takes it: rounded, 256 to the turn.
uint8_t AngleOf(double rotation) {
  // std::fmod keeps the sign of a negative value, so 256 is added back: -10.4 rounds to -10, fmod
  // gives -10, and the drawn angle is 246.
  double turn = std::fmod(std::round(rotation), 256.0);
  if (turn < 0) turn += 256.0;
  return static_cast<uint8_t>(turn);
}

// Moves 1/n of the distance left. Update passes the frames left plus one, so the last frame has n
// = 1 and lands exactly on the target: 0 toward 90 over 2 frames gives 45, then 90.
double Toward(double value, double target, double n) { return value + (target - value) / n; }

}  // namespace

// Chunk ids, names and defaults of the saved fields; the gliding values are doubles read through
// RealRow, and the targets are whole numbers.
const TFieldTable<TLcfgPictureItem>& TLcfgPictureItem::Fields() {
  static const TFieldTable<R> table({
      F::Text<&R::PictureFile>(1, "PictureFile"),
      RealRow<R, &R::BaseX, 0>(2, "BaseX"),
      RealRow<R, &R::BaseY, 0>(3, "BaseY"),
      RealRow<R, &R::X, 0>(4, "X"),
      RealRow<R, &R::Y, 0>(5, "Y"),
      F::Flag<&R::ScrollsWithMap>(6, "ScrollsWithMap", 0),
      RealRow<R, &R::Magnify, 100>(7, "Magnify"),
      RealRow<R, &R::TopTransparency, 0>(8, "TopTransparency"),
      F::Flag<&R::UseTransparentColor>(9, "UseTransparentColor", 0),
      RealRow<R, &R::Red, 100>(11, "Red"),
      RealRow<R, &R::Green, 100>(12, "Green"),
      RealRow<R, &R::Blue, 100>(13, "Blue"),
      RealRow<R, &R::Saturation, 100>(14, "Saturation"),
      F::Integer<&R::Effect>(15, "Effect", 0),
      RealRow<R, &R::EffectPower, 0>(16, "EffectPower"),
      RealRow<R, &R::BottomTransparency, 0>(18, "BottomTransparency"),
      RealRow<R, &R::TargetX, 0>(31, "TargetX"),
      RealRow<R, &R::TargetY, 0>(32, "TargetY"),
      F::Integer<&R::TargetMagnify>(33, "TargetMagnify", 100),
      F::Integer<&R::TargetTopTransparency>(34, "TargetTopTransparency", 0),
      F::Integer<&R::TargetBottomTransparency>(35, "TargetBottomTransparency", 0),
      F::Integer<&R::TargetRed>(41, "TargetRed", 100),
      F::Integer<&R::TargetGreen>(42, "TargetGreen", 100),
      F::Integer<&R::TargetBlue>(43, "TargetBlue", 100),
      F::Integer<&R::TargetSaturation>(44, "TargetSaturation", 100),
      F::Integer<&R::TargetEffectPower>(46, "TargetEffectPower", 0),
      F::Integer<&R::MoveFrames>(51, "MoveFrames", 0),
      RealRow<R, &R::RotationAngle, 0>(52, "RotationAngle"),
      F::Integer<&R::WavePhase>(53, "WavePhase", 0),
  });
  return table;
}
template class TTableRecord<TLcfgPictureItem>;

// Clear gives every field its reset value; the sheets stay empty until Show or a load fills them.
TLcfgPictureItem::TLcfgPictureItem(int32_t index, TAssetFinder& assets, const TLcfgScreen& screen)
    : TTableRecord(index), assets_(assets), screen_(screen) {
  Clear();
}

void TLcfgPictureItem::Clear() {
  TTableRecord::Clear();
  BaseX = BaseY = X = Y = TargetX = TargetY = 0;
  Magnify = Red = Green = Blue = Saturation = 100;
  TopTransparency = BottomTransparency = EffectPower = RotationAngle = 0;
}

// Values are brought into range before LoadSheets, which reads PictureFile and
// UseTransparentColor.
void TLcfgPictureItem::LoadFromStream(TStream& stream) {
  TTableRecord::LoadFromStream(stream);
  KeepSavedValuesInRange();
  LoadSheets();
}

// A damaged save must not make an update divide by zero (a move of -1 frames) nor hold
// values whose rounding overflows.
void TLcfgPictureItem::KeepSavedValuesInRange() {
  MoveFrames = std::max(MoveFrames, 0);
  // An effect number outside the known ones falls back to none, so Update and DrawSheet only ever
  // see known effects.
  if (Effect < peNone || Effect > peWave) Effect = peNone;
  for (double* v : {&BaseX, &BaseY, &X, &Y, &TargetX, &TargetY}) *v = FiniteIn(*v, -kMaxCoordinate, kMaxCoordinate, 0);
  for (double* v : {&Magnify, &Red, &Green, &Blue, &Saturation}) {
    *v = FiniteIn(*v, kScriptValueMin, kScriptValueMax, 100);
  }
  for (double* v : {&TopTransparency, &BottomTransparency, &EffectPower}) {
    *v = FiniteIn(*v, kScriptValueMin, kScriptValueMax, 0);
  }
  RotationAngle = FiniteIn(RotationAngle, -kMaxAngle, kMaxAngle, 0);
  // The remainder keeps the sign, so a negative phase stays negative; the wave's remainder by 256
  // is unchanged either way.
  WavePhase %= kPhaseWrap;
}

// Base, current and target start equal, so nothing glides until MoveTo. Rotation and wave restart
// from zero, and the power is dropped when there is no effect. The sheets load last because they
// depend on the file and on the transparent-colour flag set here.
void TLcfgPictureItem::Show(const std::string& file, const TPictureLook& look, bool scrollsWithMap,
                            bool useTransparentColor) {
  PictureFile = file;
  BaseX = X = TargetX = look.x;
  BaseY = Y = TargetY = look.y;
  ScrollsWithMap = scrollsWithMap ? 1 : 0;
  Magnify = look.magnify;
  TopTransparency = look.topTransparency;
  BottomTransparency = look.bottomTransparency;
  UseTransparentColor = useTransparentColor ? 1 : 0;
  Red = look.red;
  Green = look.green;
  Blue = look.blue;
  Saturation = look.saturation;
  Effect = look.effect;
  EffectPower = look.effect == peNone ? 0 : look.effectPower;
  TargetMagnify = RoundedScriptValue(Magnify);
  TargetTopTransparency = RoundedScriptValue(TopTransparency);
  TargetBottomTransparency = RoundedScriptValue(BottomTransparency);
  TargetRed = RoundedScriptValue(Red);
  TargetGreen = RoundedScriptValue(Green);
  TargetBlue = RoundedScriptValue(Blue);
  TargetSaturation = RoundedScriptValue(Saturation);
  TargetEffectPower = RoundedScriptValue(EffectPower);
  MoveFrames = 0;
  RotationAngle = 0;
  WavePhase = 0;
  LoadSheets();
}

void TLcfgPictureItem::MoveTo(const TPictureLook& look, int32_t frames) {
  // For a scrolling picture, the remaining distance of an unfinished move is added to the new
  // target. With X at 40, TargetX at 100 and look.x at 200, the new TargetX becomes 200 + 60 =
  // 260. A fixed picture aims straight at look.x.
  if (ScrollsWithMap) {
    // A move started before the previous one ended keeps the distance that one still
    // had to go.
    BaseX = X;
    BaseY = Y;
    TargetX = look.x + TargetX - BaseX;
    TargetY = look.y + TargetY - BaseY;
  } else {
    TargetX = look.x;
    TargetY = look.y;
  }
  TargetMagnify = RoundedScriptValue(look.magnify);
  TargetTopTransparency = RoundedScriptValue(look.topTransparency);
  TargetBottomTransparency = RoundedScriptValue(look.bottomTransparency);
  TargetRed = RoundedScriptValue(look.red);
  TargetGreen = RoundedScriptValue(look.green);
  TargetBlue = RoundedScriptValue(look.blue);
  TargetSaturation = RoundedScriptValue(look.saturation);
  // The same effect changes only its target power. A wave asked to stop keeps running while its
  // power fades to 0. A rotation asked to stop drops its effect at once and winds down in
  // UpdateRotationRunningOut. Any new effect starts at full power immediately. A move from no
  // effect to no effect leaves the effect alone.
  if (look.effect == Effect && look.effect != peNone) {
    TargetEffectPower = RoundedScriptValue(look.effectPower);
  } else if (Effect == peWave && look.effect == peNone) {
    TargetEffectPower = 0;  // the wave dies down
  } else if (Effect == peRotation && look.effect == peNone) {
    Effect = peNone;  // the rotation runs out at the end of its turn (Update)
  } else if (look.effect != peNone) {
    Effect = look.effect;
    EffectPower = look.effectPower;
    TargetEffectPower = RoundedScriptValue(look.effectPower);
  }
  // A negative count becomes 0, so Update always divides by at least 1.
  MoveFrames = std::max(frames, 0);
}

// Only the file and the sheets are cleared. Draw and Shown test the bottom sheet's width, so the
// picture disappears while its other values stay until the next Show or Clear.
void TLcfgPictureItem::Erase() {
  PictureFile.clear();
  top_.SetSize(0, 0);
  bottom_.SetSize(0, 0);
}

// The count goes down before the step, so a move of N frames reaches its targets on the N-th call.
// Once the count is 0, n is 1 and every value snaps to its target each frame.
void TLcfgPictureItem::Update() {
  if (MoveFrames > 0) --MoveFrames;
  const double n = MoveFrames + 1.0;
  X = Toward(X, TargetX, n);
  Y = Toward(Y, TargetY, n);
  Magnify = Toward(Magnify, TargetMagnify, n);
  TopTransparency = Toward(TopTransparency, TargetTopTransparency, n);
  BottomTransparency = Toward(BottomTransparency, TargetBottomTransparency, n);
  Red = Toward(Red, TargetRed, n);
  Green = Toward(Green, TargetGreen, n);
  Blue = Toward(Blue, TargetBlue, n);
  Saturation = Toward(Saturation, TargetSaturation, n);
  switch (Effect) {
    case peNone: UpdateRotationRunningOut(); break;
    case peRotation:
      EffectPower = Toward(EffectPower, TargetEffectPower, n);
      // The angle is not wrapped here; AngleOf keeps only its remainder by 256 when drawing.
      RotationAngle += EffectPower;
      break;
    case peWave:
      EffectPower = Toward(EffectPower, TargetEffectPower, n);
      WavePhase = (WavePhase + 8) % kPhaseWrap;
      break;
    default: break;
  }
}

// A rotation switched off keeps turning while the move lasts and then stops upright at
// the end of its current turn.
void TLcfgPictureItem::UpdateRotationRunningOut() {
  // Power is truncated, so a power below 1 (or a non-number) leaves the angle where it is.
  // turnFrames is the length of one full turn, for example 32 frames at power 8. While the move
  // still has more frames left than one turn, the angle keeps turning, reduced to its remainder by
  // 256. Near the end, a positive angle keeps turning until it passes 256 and is then set to 0. At
  // power 8 with 0 frames left, 250 becomes 258 and is reset to 0. From then on it stays upright.
  const double power = std::trunc(EffectPower);
  if (!(power > 0)) return;
  const double turnFrames = std::floor(256.0 / power);
  if (turnFrames < MoveFrames || RotationAngle > 0) {
    RotationAngle = (RotationAngle - std::trunc(RotationAngle / 256) * 256) + EffectPower;
    if (turnFrames >= MoveFrames && RotationAngle >= 256) RotationAngle = 0;
  }
}

void TLcfgPictureItem::LoadSheets() {
  top_.SetSize(0, 0);
  bottom_.SetSize(0, 0);
  if (PictureFile.empty()) return;
  const std::string path = assets_.FindAsset(kPictureFolder, PictureFile);
  // Both sheets come from the same file and take their size from the image.
  for (TVesperSheet* sheet : {&top_, &bottom_}) {
    sheet->sizeFromImage = true;
    sheet->LoadFromFile(path, false);
    sheet->transparent = UseTransparentColor != 0;
  }
  // Differing sizes or an empty bottom sheet mean the load failed. Both sheets are emptied so that
  // Draw and Shown treat the picture as absent.
  if (top_.Width() != bottom_.Width() || top_.Height() != bottom_.Height() || bottom_.Width() <= 0) {
    top_.SetSize(0, 0);
    bottom_.SetSize(0, 0);
    return;
  }
  // Without a transparent colour the top sheet holds the whole image, and Draw never draws the
  // bottom sheet.
  if (!UseTransparentColor) return;
  // The top sheet keeps the upper half, the bottom sheet the lower half, so that each
  // half takes its own transparency.
  const int32_t w = bottom_.Width(), h = bottom_.Height();
  // The halves split at h / 2, rounded down: with h = 101 the bottom sheet clears rows from 0 and
  // the top sheet clears rows from 50, each filled with index 0.
  bottom_.FillRect({0, 0, w, h / 2}, 0);
  top_.FillRect({0, h / 2, w, h}, 0);
}

void TLcfgPictureItem::Draw(TVesperBoard& board) {
  if (bottom_.Width() == 0) return;
  for (TVesperSheet* sheet : {&top_, &bottom_}) {
    // The colours are applied on every draw because tone and flash can change each frame; the
    // picture's own rounded tone is combined with the screen's flash.
    screen_.ApplyFlashTo(*sheet, RoundedScriptValue(Red), RoundedScriptValue(Green), RoundedScriptValue(Blue), RoundedScriptValue(Saturation));
  }
  DrawSheet(board, top_, TopTransparency);
  if (UseTransparentColor) DrawSheet(board, bottom_, BottomTransparency);
}

void TLcfgPictureItem::DrawSheet(TVesperBoard& board, TVesperSheet& sheet, double transparency) {
  // Zoom 0 or below shows nothing (and would turn the picture inside out).
  if (!(Magnify > 0)) return;
  // Transparency 0 to 100 becomes an opacity from 255 down to 0: for example, 40 gives 255 - 102 =
  // 153.
  sheet.opacity = RoundedScriptValue(255 - transparency * 255 / 100);
  // The centre is the rounded position, moved by the screen shake.
  const double cx = std::round(X) + screen_.ShakeX, cy = std::round(Y) + screen_.ShakeY;
  const double halfWidth = sheet.Width() / 2, halfHeight = sheet.Height() / 2;
  const double zoom = Magnify / 100;
  const uint8_t angle = AngleOf(RotationAngle);
  const TRect source = sheet.Bounds();
  // The wave takes priority, with an amplitude of four times its power. Rotation is also drawn for
  // any leftover nonzero angle, which covers a rotation that is still winding down after its
  // effect was set to none. An angle that is a multiple of 256 draws as a plain zoom.
  if (Effect == peWave) {
    const int32_t amplitude = RoundedScriptValue(EffectPower * 4);
    board.WaveBlit(cx, cy, zoom, WavePhase, kWavePeriod, amplitude, halfHeight, halfWidth, source, sheet);
  } else if (Effect == peRotation || angle != 0) {
    board.RotateBlit(cx, cy, zoom, angle, halfHeight, halfWidth, source, sheet);
  } else {
    board.ZoomBlit(cx, cy, zoom, halfHeight, halfWidth, source, sheet);
  }
}

// --- The hundred pictures -------------------------------------------------------------

TLcfgPicture::TLcfgPicture(TAssetFinder& assets, const TLcfgScreen& screen) : assets_(assets), screen_(screen) {
  for (int32_t i = 0; i < kPictureCount; ++i) {
    // Picture n is stored at slot n - 1 with Index n; Picture takes that number, and
    // ItemAtPosition takes the 0-based slot.
    items_[static_cast<size_t>(i)] = std::make_unique<TLcfgPictureItem>(i + 1, assets, screen);
  }
}

TLcfgPictureItem* TLcfgPicture::Picture(int32_t n) {
  return n >= 1 && n <= kPictureCount ? items_[static_cast<size_t>(n - 1)].get() : nullptr;
}

TCatalogItem* TLcfgPicture::ItemAtPosition(int32_t position) const {
  return position >= 0 && position < kPictureCount ? items_[static_cast<size_t>(position)].get() : nullptr;
}

void TLcfgPicture::UpdateAll() {
  for (auto& item : items_) item->Update();
}

void TLcfgPicture::DrawAll(TVesperBoard& board) {
  for (auto& item : items_) item->Draw(board);
}

void TLcfgPicture::EraseAll() {
  for (auto& item : items_) item->Erase();
}

// Clear leaves the sheets alone, so Erase follows to empty them.
void TLcfgPicture::Reset() {
  for (auto& item : items_) {
    item->Clear();
    item->Erase();
  }
}

void TLcfgPicture::Shift(double dx, double dy) {
  for (auto& item : items_) {
    // Position, target and base all move together, so a scrolling picture in mid-glide keeps its
    // path relative to the map.
    if (!item->ScrollsWithMap) continue;
    item->X += dx;
    item->TargetX += dx;
    item->BaseX += dx;
    item->Y += dy;
    item->TargetY += dy;
    item->BaseY += dy;
  }
}

void TLcfgPicture::SaveToStream(TStream& stream) {
  // The count is always 100, and each record is preceded by its picture number.
  WriteNumber(stream, kPictureCount);
  for (auto& item : items_) {
    WriteNumber(stream, item->Index);
    item->SaveToStream(stream);
  }
}

void TLcfgPicture::LoadFromStream(TStream& stream) {
  // Reset comes first, so a picture missing from the save ends up erased. A count of zero or less
  // reads nothing more.
  Reset();
  const int32_t count = ReadNumber(stream);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = ReadNumber(stream);
    if (TLcfgPictureItem* item = Picture(n)) {
      item->LoadFromStream(stream);
    } else {
      TLcfgPictureItem stray(n, assets_, screen_);
      stray.TCatalogBaseItem::LoadFromStream(stream);  // read past it, nothing loaded
    }
  }
}
