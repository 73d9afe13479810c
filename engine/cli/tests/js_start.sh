# What a script's process loads: an empty script maps no GPU library (the
# Vulkan loader is opened when a command makes its first device), and
# gpu-info still opens it.
. "$(dirname "$0")/lib.sh"
# loads_vulkan ARGS...   "yes" when `$CLI ARGS` maps the Vulkan loader, else "no"
loads_vulkan() {
  if LD_DEBUG=files "$CLI" "$@" 2>&1 >/dev/null | grep -q 'file=libvulkan\.so'; then echo yes; else echo no; fi
}
needed=$(readelf -d "$CLI" | grep -c 'Shared library: \[libvulkan')
expect_out "no Vulkan loader among the needed libraries" 0 echo "$needed"
expect_out "an empty script maps no Vulkan loader" no loads_vulkan js -e ''
expect_out "a script that prints maps no Vulkan loader" no loads_vulkan js -e 'console.log(1)'
expect_out "gpu-info opens the Vulkan loader" yes loads_vulkan gpu-info
finish
