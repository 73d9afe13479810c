#pragma once
// The navigator object: one fixed identity for every page and machine, with
// the capabilities that would reach outside (beacons, clipboard, media,
// service workers, permissions, storage estimates) answered by stubs.
#include "js/value.h"

namespace js {

Value make_navigator();

}  // namespace js
