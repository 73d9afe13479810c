// The per-thread list of element, property and scope records, and the sweep
// that empties a finished realm's records.
#include <unordered_set>

#include "js/bytecode.h"
#include "js/env.h"
#include "js/value.h"

namespace js {

namespace {

thread_local RealmRecord* t_records = nullptr;
thread_local uint64_t t_record_realm = 0;

// Marks every record reachable from `root` (iteratively).
void mark_reachable(const Value& root, std::unordered_set<const Record*>& marked) {
  std::vector<Value> values{root};
  std::vector<const Env*> envs;
  while (!values.empty() || !envs.empty()) {
    if (!envs.empty()) {
      const Env* e = envs.back();
      envs.pop_back();
      if (!e || !marked.insert(e).second) continue;
      for (const auto& [_, v] : e->map) values.push_back(v);
      values.push_back(e->with_object);
      envs.push_back(e->parent.get());
      continue;
    }
    Value v = std::move(values.back());
    values.pop_back();
    if (v.is_array()) {
      if (marked.insert(v.array_data()).second)
        for (const Value& x : v.array_data()->items) values.push_back(x);
    } else if (v.is_object()) {
      if (marked.insert(v.props()).second)
        for (const auto& [_, x] : v.props()->entries) values.push_back(x);
    } else if (v.is_function()) {
      values.push_back(v.fn_def()->props);
      envs.push_back(v.fn_env());
    }
  }
}

}  // namespace

RealmRecord::RealmRecord() : realm(t_record_realm) {
  next_record = t_records;
  if (t_records) t_records->prev_record = this;
  t_records = this;
}

RealmRecord::~RealmRecord() {
  if (prev_record) prev_record->next_record = next_record;
  else t_records = next_record;
  if (next_record) next_record->prev_record = prev_record;
}

void set_record_realm(uint64_t realm) { t_record_realm = realm; }

void sweep_realm(uint64_t realm, const Value& keep) {
  if (realm == 0) return;
  std::unordered_set<const Record*> marked;
  mark_reachable(keep, marked);
  std::vector<Rc<RealmRecord>> swept;
  for (RealmRecord* r = t_records; r; r = r->next_record)
    if (r->realm == realm && !marked.count(r)) swept.push_back(Rc<RealmRecord>::share(r));
  // Contents are moved out of every record first and released afterwards, so
  // no record is read while another one is being emptied.
  std::vector<Value> values;
  std::vector<BindingMap> maps;
  std::vector<Rc<Env>> parents;
  for (const Rc<RealmRecord>& r : swept) {
    if (auto* a = dynamic_cast<ArrayData*>(r.get())) {
      for (Value& v : a->items) values.push_back(std::move(v));
      a->items.clear();
    } else if (auto* p = dynamic_cast<PropList*>(r.get())) {
      for (auto& [_, v] : p->entries) values.push_back(std::move(v));
      p->entries.clear();
    } else if (auto* e = dynamic_cast<Env*>(r.get())) {
      maps.push_back(std::move(e->map));
      e->map.clear();
      values.push_back(std::move(e->with_object));
      parents.push_back(std::move(e->parent));
    }
  }
}

}  // namespace js
