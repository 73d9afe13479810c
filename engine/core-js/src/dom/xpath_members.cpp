// document.evaluate, createExpression and createNSResolver: each runs the
// XPath prelude when the realm has not yet, then calls the XPathEvaluator
// method of the same name with the document as this (DOM Standard §8.3:
// Document includes XPathEvaluatorBase).
#include "dom/xpath_members.h"

#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/vm.h"

namespace js {

namespace {

Completion call_evaluator_method(const Value& self, const Value* args, size_t argc, std::string_view method) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("TypeError: XPath needs a running realm");
  run_deferred_preludes_for(*vm, "XPathEvaluator");
  auto evaluator = vm->globals.find("XPathEvaluator");
  if (evaluator == vm->globals.end()) return throw_error("TypeError: XPath is not available in this realm");
  Completion prototype = read_member(*vm, evaluator->second, "prototype");
  if (prototype.thrown) return prototype;
  Completion fn = read_member(*vm, prototype.value, method);
  if (fn.thrown) return fn;
  if (!is_callable(fn.value)) return throw_error("TypeError: XPathEvaluator." + std::string(method) + " is missing");
  return call_function(*vm, fn.value, self, args, argc);
}

Completion document_evaluate(const Value& self, const Value* args, size_t argc) {
  return call_evaluator_method(self, args, argc, "evaluate");
}
Completion document_create_expression(const Value& self, const Value* args, size_t argc) {
  return call_evaluator_method(self, args, argc, "createExpression");
}
Completion document_create_ns_resolver(const Value& self, const Value* args, size_t argc) {
  return call_evaluator_method(self, args, argc, "createNSResolver");
}

}  // namespace

Value read_xpath_document_member(std::string_view name) {
  if (name == "evaluate") return shared_native(document_evaluate);
  if (name == "createExpression") return shared_native(document_create_expression);
  if (name == "createNSResolver") return shared_native(document_create_ns_resolver);
  return Value();
}

}  // namespace js
