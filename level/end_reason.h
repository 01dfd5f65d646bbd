#pragma once
// Why an attempt ended. The level run decides it; the end panel names it.
namespace game {

enum class EndReason {
    None,       // the attempt is still running
    Finish,     // the car crossed the finish
    OutOfFuel,  // both tanks ran dry and the car came to rest
    Wrecked,    // the armour is gone
    Stuck,      // upside down or no forward progress for too long
};

}  // namespace game
