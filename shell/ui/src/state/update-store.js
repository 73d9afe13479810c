// The update notice's state. The start-up sequence asks it to check once per
// page load; the check itself belongs to the update notice.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';

export const updateStore = createStore((set) => ({
  checked: false,
  check: async () => {
    set({ checked: true });
  },
}));

export function useUpdateStore(selector) {
  return useStore(updateStore, selector);
}
