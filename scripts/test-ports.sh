# Loopback ports for the tests' own servers (sourced, not run).
# free_port: a TCP port on 127.0.0.1 that nothing listened on a moment ago
# (outside the kernel's ephemeral range, so no outgoing connection holds it)
# and that no other test took in the last ten minutes. Tests run side by
# side: without the reservation two of them could pick one port before
# either server listens, and one test would talk to the other's server.
port_reservations=${TMPDIR:-/tmp}/ombrix-test-ports
free_port() {
  local p
  mkdir -p "$port_reservations"
  # A reservation that old belongs to a test that has ended.
  find "$port_reservations" -mindepth 1 -maxdepth 1 -mmin +10 -exec rmdir {} + 2>/dev/null || true
  while :; do
    p=$((20000 + RANDOM % 12000))
    mkdir "$port_reservations/$p" 2>/dev/null || continue
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
