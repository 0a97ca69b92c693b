#pragma once
// The classic main menu: plain panels switched on and off (play, levels per environment, garage, exit
// confirmation), the sound switch, the store links and the start of a stage through its loading bar.
#include "core/PlayLoadingBar.h"
#include "platform/audio/audio.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class MainMenu : public zv::Component {
  public:
    zv::Ref<zv::Object> play_panal, LevelPanal, DayPanal, NightPanal, SnowPanal, backbutton;
    zv::Ref<zv::Object> garage, garage1, garage2, garageBackButton, ExitPanel;
    zv::Ref<zv::Object> SoundOff, SoundOn;  // SoundOff is the face shown while sound is on
    zv::Ref<zv::Object> loadingscreenbg, progbar, sliderText;
    zv::Ref<PlayLoadingBar> bar;  // disabled until a stage starts
    zv::Ref<zv::Object> Cam;
    zv::Ref<zv::Object> Image_;  // the object named "Title"
    zv::Ref<zv::AudioSource> source;  // the click, on this object
    zv::Ref<zv::Object> mainMenuLoading;  // the loading screen back to the main menu
    zv::Ref<zv::Object>
        stageMenuLoading;  // the loading screen into the stage menu, the next scene in the build list
    int exitcount = 0;
    int SoundValue = 0;

    void Play();
    void BackToMainMenu();
    void ToShopPanel_Day();
    void ToShopPanel_Night();
    void ToShopPanel_Snow();
    void BackToStageButton_Day();
    void BackToStageButton_Night();
    void BackToStageButton_Snow();
    void Shop();
    void BackFromShop();  // the garage entered through Shop leads back to the play panel
    void BacktoMenu1();
    void BacktoMenu2();
    void BacktoMenu3();
    void PlayShop();
    void OnSoundOff();
    void OnSoundOn();
    void OnYes();
    void OnNo();
    void OnBack();
    void MoreGames();
    void RateUs();
    void FaceBookButton();
    void LevelPlay();
    void OnHelp() {}
    void OnTouch() {}
    void ToMainMenu();
    void ToStageMenu();

    void start() override;
    void update() override;

  private:
    void click();
    void backKey();
    void toEnvironment(const zv::Ref<zv::Object>& grid);
    void fromEnvironment(const zv::Ref<zv::Object>& grid);
    void garageTo(const zv::Ref<zv::Object>& grid);
};
