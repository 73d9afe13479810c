#pragma once
// A page's script realm, held while the page is worked on. When it goes it
// is ended as js::end_page ends a page: what the page left in the thread's
// tables (listeners, expandos, wrappers and the cycles among them) goes with
// it rather than waiting for the thread's next page.
#include <memory>

#include "js/page_scripts.h"
#include "js/vm.h"

namespace shot {

class PageRealm {
 public:
  PageRealm() = default;
  PageRealm(const PageRealm&) = delete;
  PageRealm& operator=(const PageRealm&) = delete;
  ~PageRealm() { end(); }

  PageRealm& operator=(std::unique_ptr<js::Vm> vm) {
    end();
    vm_ = std::move(vm);
    return *this;
  }
  js::Vm& operator*() const { return *vm_; }
  js::Vm* operator->() const { return vm_.get(); }
  explicit operator bool() const { return vm_ != nullptr; }

 private:
  void end() {
    if (vm_) js::end_page(std::move(vm_));
  }

  std::unique_ptr<js::Vm> vm_;
};

}  // namespace shot
