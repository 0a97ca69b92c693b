#pragma once
// Reads the player's stored controls and accessibility settings into the engine's input and UI; the
// engine runs it when the store opens, the settings pages after every change.
class PlayerPrefs {
  public:
    static void load();
    // Stores every control's binding as the engine holds it now.
    static void saveBindings();
};
