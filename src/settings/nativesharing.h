#pragma once
// Sharing the game: the share sheet with the subject "Zorvanta" and the game's store link. On the
// desktop the sheet is a dialog of this screen: the text, Copy (to the clipboard) and Close.
#include <string>

#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class nativesharing : public zv::Component {
  public:
    std::string subject = "Zorvanta";
    std::string body;  // the game's store page, from the configured links
    zv::Ref<zv::Object> sheet;  // the dialog; one open at a time
    zv::Ref<zv::Text> subjectText, bodyText;

    nativesharing();

    void OnAndroidTextSharingClick();
    void OniOSTextSharingClick() {}
    void RateUs();
    void Copy();
    void Close();

  private:
    zv::Seq shareAtEndOfFrame();
};
