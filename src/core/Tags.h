#pragma once
// Tags and object names that the code compares, shared with the scene files.
#include <string_view>

namespace Tag {
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Player_rcc = "Player_rcc";
inline constexpr std::string_view enemy = "enemy";  // traffic cars
inline constexpr std::string_view mine = "mine";  // hazard parts whose contact wrecks the player
inline constexpr std::string_view enemy_don = "enemy_don";  // the chase car
inline constexpr std::string_view enemy_hehe = "enemy_hehe";  // the enemy that is homed on
inline constexpr std::string_view coin = "coin";
inline constexpr std::string_view road = "road";
inline constexpr std::string_view NewRoad = "NewRoad";
inline constexpr std::string_view NewRoadBeach = "NewRoadBeach";
inline constexpr std::string_view NewRoadDesert = "NewRoadDesert";
inline constexpr std::string_view NewRoadNight = "NewRoadNight";
inline constexpr std::string_view trafic = "trafic";
inline constexpr std::string_view co2 = "co2";
inline constexpr std::string_view View = "View";
inline constexpr std::string_view Car = "Car";
inline constexpr std::string_view MainCamera = "MainCamera";
}  // namespace Tag

namespace Name {
inline constexpr std::string_view player = "player";  // the player's vehicle object
inline constexpr std::string_view TriggerVolume = "TriggerVolume";  // a traffic car's look-ahead volume
inline constexpr std::string_view AllRoads = "All Roads";  // parent of the pooled road pieces
inline constexpr std::string_view Hazard = "Hazard";  // a traffic car's part tagged "mine"
inline constexpr std::string_view HazardSpare = "HazardSpare";  // its inactive copy, to re-arm the car
}  // namespace Name

namespace AnimFlag {
inline constexpr std::string_view flip = "flip";  // destroyed enemies
}  // namespace AnimFlag
