#pragma once
// Every saved-progress key of the game, declared once: the name as stored, its type and the value
// written when it is missing on first use. Readers that pass no default read 0, 0.0 or "".
#include "platform/store/keys.h"

namespace Key {
using zv::FloatKey;
using zv::IntKey;
using zv::kNoFirstRun;
using zv::TextKey;

// Currency and statistics
inline const IntKey Cash{"Cash", 0};  // the garage seeds the starting cash on its first visit
inline const IntKey totalScore{"totalScore", 100};  // written by the stage menu when missing
inline const IntKey totalCash{"totalCash", 0};
inline const FloatKey totaltime{"totaltime", 0.0f};
inline const FloatKey totaldistance{"totaldistance", 0.0f};
inline const IntKey Enemies_killed_by_Player{"Enemies_killed_by_Player", 0};
inline const IntKey Traffic_killed_by_Player{"Traffic_killed_by_Player", 0};

// Progression and locks
inline const IntKey LevelsUnlocked{"LevelsUnlocked", 0};
inline const IntKey envsUnlocked{"envsUnlocked", 1};
inline const IntKey Modelock1{"Modelock1", 0};
inline const IntKey Modelock2{"Modelock2", 0};
inline const IntKey un_lock{"un_lock", 1};
inline const IntKey un_lock_Night{"un_lock_Night", 1};
inline const IntKey un_lock_Snow{"un_lock_Snow", 1};
inline const IntKey CarsUnlocked{"CarsUnlocked", 0};
inline const zv::KeyFamily<IntKey> CarsUnlockedN{"CarsUnlocked", 1, 3, 0};
inline const zv::KeyFamily<IntKey> truck{"truck", 1, 6, 0};

// Selection for the next run
inline const IntKey selectedMode{"selectedMode", 0};
inline const IntKey selectedLevel{"selectedLevel", 1};
inline const IntKey SelectedEnv{"SelectedEnv", 0};
inline const IntKey SelectedPlayerCarIndex{"SelectedPlayerCarIndex", 0};
inline const IntKey SelectedModeIndex{"SelectedModeIndex", 0};
inline const IntKey FreeRide{"FreeRide", 0};
inline const IntKey freeRide{"freeRide", 0};  // a different key from "FreeRide"
inline const IntKey level{"level", kNoFirstRun};
inline const IntKey nextLevel{"nextLevel", 0};
inline const IntKey levelnext{"levelnext", 0};
inline const IntKey morning{"morning", 0};
inline const IntKey sunset{"sunset", 0};
inline const IntKey night{"night", 0};
inline const IntKey option{"option", 0};
inline const IntKey truckSelected{"truckSelected", kNoFirstRun};
inline const IntKey car{"car", kNoFirstRun};
inline const IntKey rewardType{"rewardType", 0};
inline const IntKey Player_health{"Player_health", 0};

// Weapons, per vehicle index 0 to 2 (vehicle 3 keeps its scene values). The weapons write these first-run
// values when missing: damage per hit against 100 health, rocket reload in whole seconds, machine-gun
// cool-down in seconds. The heavier vehicles hit harder and reload faster.
inline const IntKey DamageOf0{"DamageOf0", 10};
inline const IntKey DamageOf1{"DamageOf1", 12};
inline const IntKey DamageOf2{"DamageOf2", 15};
inline const IntKey ReloadOf0{"ReloadOf0", 6};
inline const IntKey ReloadOf1{"ReloadOf1", 5};
inline const IntKey ReloadOf2{"ReloadOf2", 4};
inline const FloatKey FireRateOf0{"FireRateOf0", 0.25f};
inline const FloatKey FireRateOf1{"FireRateOf1", 0.2f};
inline const FloatKey FireRateOf2{"FireRateOf2", 0.15f};
inline const IntKey* const DamageOf[3] = {&DamageOf0, &DamageOf1, &DamageOf2};
inline const IntKey* const ReloadOf[3] = {&ReloadOf0, &ReloadOf1, &ReloadOf2};
inline const FloatKey* const FireRateOf[3] = {&FireRateOf0, &FireRateOf1, &FireRateOf2};

// Settings
inline const FloatKey CurVolALL{"CurVolALL", 1.0f};
inline const FloatKey CurVol{"CurVol", 1.0f};
inline const FloatKey musicvolume{"musicvolume", 1.0f};
inline const IntKey SoundValue{"SoundValue", 1};
inline const IntKey game_sount{"game_sount", 1};  // sound on until switched off
inline const IntKey bg_music{"bg_music", 1};
inline const IntKey control{"control", 0};

// First run, consent and menu state
inline const IntKey privacy{"privacy", 0};
inline const IntKey FT{"FT", 1};
inline const IntKey firsttimesync{"firsttimesync", 0};
inline const IntKey main1{"main1", 0};
inline const IntKey main2{"main2", 0};
inline const IntKey BackFromGame{"BackFromGame", 0};
inline const IntKey Just{"Just", 0};

// Social and daily gift
inline const IntKey fbDone{"fbDone", 0};
inline const IntKey twDone{"twDone", 0};
inline const IntKey facebookselect{"facebookselect", 0};
inline const IntKey twitterselect{"twitterselect", 0};
inline const IntKey dayscount{"dayscount", 0};
inline const TextKey lastgiftdatetime{"lastgiftdatetime", kNoFirstRun};

// Graphics: 0 low, 1 medium, 2 high (shadows and draw distance); the renderer reads it every frame.
inline const IntKey graphicsQuality{"graphicsQuality", 1};

}  // namespace Key
