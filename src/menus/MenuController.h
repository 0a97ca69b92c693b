#pragma once
// The main menu: a stack of animated panels and the handlers that move them. The garage flow walks
// main screen -> mode and environment -> level or track -> garage -> loading; the Play flow, the start
// dialog and the Back key reach the same panels by other routes. The menu's dialogs, notices and the
// vehicle purchase live here too.
#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"
#include "platform/ui/widgets.h"

class My_Game_Controller;
class My_Garage;
class carLocks;
class LocksController;

class MenuController : public zv::Component {
  public:
    using Panel = zv::Ref<zv::PanelMotion>;
    Panel m_TopBar, m_RightBar, m_RightBar_mine, m_BottomBar, m_BotNew;
    Panel m_StartLeftBar, m_StartbackBar, m_StartDialogBox;
    Panel m_GarrageBottomBar, m_GarragearrowBar, m_GarragespecBar;
    Panel m_careernext, m_careerlevel, Mine_Track_screen, m_options;
    // Generic dialogs (there is no m_Dialog2): 1 the daily gift, 3 not enough cash, 5 more games, 6 rate
    // us; the others hold scene content.
    Panel m_Dialog, m_Dialog1, m_Dialog3, m_Dialog4, m_Dialog5, m_Dialog6, m_Dialog7, m_Dialog8, m_Dialog9,
        m_Dialog10;
    Panel m_Unlocked, m_SorryNoAds, m_firstprivacypolicy, m_Dialogwithdraw, m_Dialogwithnodraw;

    zv::Ref<zv::Canvas> m_Canvas;
    zv::Ref<My_Game_Controller> MGC;
    zv::Ref<zv::Object> m_GarrageRightBar, m_bot_cars, Loadingbar, ExitPanel, intro, Cam;
    zv::Ref<zv::Object> m_highlighter1, m_highlighter2, m_highlighter3;
    zv::Ref<zv::Object> LB_career_text_with_bg, LB_infinite_text_with_bg, LB_free_text_with_bg;
    zv::Ref<zv::Text> taken, taken2;
    zv::Ref<zv::Object> btnn, btnn2;
    zv::Ref<zv::AudioSource> music;
    zv::Ref<My_Garage> mg;
    zv::Ref<carLocks> cl;
    zv::Ref<LocksController> lc;
    zv::Ref<zv::Camera> main_cam;

    int my_count = 0;  // garage flow: 0 main, 1 mode and environment, 2 level or track, 3 garage, 4 loading
    bool start_ = false;  // "start" in the scene: the start dialog group was brought in
    bool option = false;  // the mode and environment panel was brought in by the select step
    bool main = false;  // the Play flow may run
    int save = 0, save1 = 0, count = 0;
    bool op1 = false, op2 = false, op3 = false;  // which sub-panel the panel back button closes
    bool flag_onetime = false;

    static inline bool free_ride_mode = false;

    static constexpr float kFieldOfView = 34, kGarageFieldOfView = 26;  // degrees

    void awake() override;
    void start() override;
    void update() override;

    // Garage flow and the other routes through the panels.
    void GarrageButton();
    void GarrageButton1();
    void backgarrage();
    void garragestartbutton();
    void HideAllGUIs();
    void onclickselect();
    void onclickselecttime();
    void back();
    void btn_career();
    void btn_infinite();
    void btn_Free();
    void btn_highway_track();
    void btn_start_highway_Track_Morning();
    void btn_start_highway_Track_Sunset();
    void btn_start_highway_Track_Night();
    void loadingBar();
    void loadingBar2();
    void loadingBar3();
    void TapToContinue();

    // Whether the chosen vehicle still has to be bought: vehicle 0 is free, vehicles 1 to 3 pass only
    // when their own purchase key is 1. Also keeps "CarsUnlocked" at the highest bought index.
    static bool chosenVehicleLocked();

    // Dialogs: each opener brings its dialog in, each closer takes it out.
    void OnButton_UpperEdge();
    void OnDialogButton();
    void OnButton_UpperEdge1();
    void OnDialogButton1();
    void OnDialogButton2();
    void OnButton_UpperEdge3();
    void OnDialogButton3();
    void OnButton_UpperEdge4();
    void OnDialogButton4();
    void OnButton_UpperEdge5();
    void OnDialogButton5();
    void OnButton_UpperEdge6();
    void OnDialogButton6();
    void OnButton_UpperEdge7();
    void OnDialogButton7();
    void OnButton_UpperEdge8();
    void OnDialogButton8();
    void OnButton_UpperEdge9();
    void OnDialogButton9();
    void OnButton_UpperEdge10();
    void OnDialogButton10();
    // The daily gift's claim button: the dialog goes out half a second later.
    void rewarddaily();

    // Notices, the vehicle purchase, privacy, exit, the store links and the social pages.
    void showUnlockedScreen();
    void HideUnlockedScreen();
    void showNoAdsScreen();
    void HideNoAdsScreen();
    void showfirstprivacy();
    void Hidefirstprivacy();
    void buy_car_new_button();
    void butcar_menu_hide();
    void unlock_car();
    void withdraw();
    void onyes();
    void onno();
    void withnodraw();
    void onyess();
    void onnoo();
    void OnNoexit();
    void OnYesexit();
    void onMOREGAMEYES();
    void onRateUs();
    void facebookpage();
    void twitterpage();
    void refreshSocialLabels();

  private:
    void loadingVariant(int n);
    // The infinite and free-ride buttons: both light the track panel's marker and label.
    void trackMode(bool freeRide);
    void startTrack(int morning, int sunset, int night, int variant);
    zv::Seq onnewpanelstart();
    zv::Seq selectnew();
    zv::Seq selectnew2();
    zv::Seq nextnext();
    zv::Seq EnableAllDemoButtons2();
    zv::Seq startdialogboxback1();
    zv::Seq juj();
    zv::Seq inputGate();
    zv::Seq closeDailyReward();
};
