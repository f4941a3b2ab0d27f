#include "scenes/MovieCommand.h"

#include "assets/AssetFinder.h"
#include "assets/FileSystem.h"
#include "audio/AudioTunewell.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "state/GameContext.h"
#include "state/LcfgSystem.h"

void PlayMovieCommand(TGameContext& context, TAssetFinder& assets, const std::string& name, int x, int y, int width,
                      int height) {
  TLcfgSystem& system = context.system;
  // Closing the wave output ends wave music; marked stopped, it starts over afterwards.
  if (IsRiffFile(system.ResolveMusic(system.CurrentMusic.Name))) system.FadeOutMusic(0);
  TunewellCloseWave();
  {
    // The sounds come back whatever way the movie ends; an error then goes on.
    struct ReopenWave {
      TLcfgSystem& system;
      ~ReopenWave() {
        TunewellOpenWave();
        system.ReserveMenuSounds();
      }
    } reopen{system};
    const std::string path =
        assets.FindAssetFile(name, kMovieFolder.name, kMovieExtensions, static_cast<int>(kMovieExtensions.size()) - 1);
    context.draw.PlayMovie(path, x, y, width, height);
    context.input.Flush();
  }
  TLcfMusic music = system.CurrentMusic;
  music.FadeIn = 0;
  system.PlayMusic(music);
}
