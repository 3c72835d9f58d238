#pragma once
// Boxes held back while a piece of work holds something other programs wait for (a save's lock of
// its tables): while a HeldBoxes lives, the boxes that only tell the user something (errors,
// messages, information, warnings) are kept, and they are shown in their order, through the interaction that
// was current before, when it goes. Nothing can wait for the user meanwhile: a question, a file
// dialog, a modal window, a preview or a shell open is refused with std::logic_error, since the
// others would wait as long as the user thinks. The message and progress windows pass at once.
//
// Nested ones hold back into the one around them; the boxes come once the outermost goes.

#include "platform/interaction/Interaction.h"

#include <functional>
#include <memory>

namespace ia {

class HeldBoxes {
public:
    HeldBoxes();
    // Shows what was held back (a failure of a box is swallowed: this may run while an exception
    // leaves the work).
    ~HeldBoxes();
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;

    // Runs `run`; the boxes it shows come before every box held so far, in their order: what the
    // work found as its locks went (a table damaged, cut short) is read before its "stored".
    void first(const std::function<void()>& run);

    class Holder;

private:
    std::unique_ptr<Holder> m_holder;
};

}  // namespace ia
