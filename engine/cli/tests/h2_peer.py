# A scripted HTTP/2 server over TLS for the fetch tests, built on python3-h2:
#   h2_peer.py PORT CERT KEY LOG [INITIAL_WINDOW_SIZE]
# Each path asks for one behaviour; what the server sees goes to LOG, a line each.
import hashlib, socket, ssl, struct, sys, threading
import h2.config, h2.connection, h2.events, h2.settings

port, cert, key, log_path = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
initial_window = int(sys.argv[5]) if len(sys.argv) > 5 else None
log_lock = threading.Lock()
log = open(log_path, "a")
PING = b"ombrix!!"
# /hold: the first connection that gets three of them answers the lowest and
# sends GOAWAY naming it, leaving the other two unprocessed; later ones are
# answered at once.
hold_lock = threading.Lock()
hold_used = [False]

def raw_frame(kind, flags, sid, payload):
    return struct.pack(">I", len(payload))[1:] + bytes([kind, flags]) + struct.pack(">I", sid) + payload

def note(text):
    with log_lock:
        log.write(text + "\n")
        log.flush()

def serve(sock, number):
    note("connection %d" % number)
    conn = h2.connection.H2Connection(config=h2.config.H2Configuration(client_side=False, header_encoding="utf-8"))
    if initial_window is not None:
        conn.local_settings = h2.settings.Settings(client=False, initial_values={
            h2.settings.SettingCodes.INITIAL_WINDOW_SIZE: initial_window,
            h2.settings.SettingCodes.MAX_CONCURRENT_STREAMS: 100})
    conn.initiate_connection()
    conn.ping(PING)
    sock.sendall(conn.data_to_send())
    received = b""
    bodies, paths, ending = {}, {}, set()
    held = []
    todo = {"raw": [], "shutdown": False}
    closed = False
    acks_noted = False
    try:
        while True:
            data = sock.recv(65536)
            if not data:
                return
            received += data
            if closed:
                continue  # after GOAWAY: read on until the client goes
            if not acks_noted and b"\x00\x00\x08\x06\x01\x00\x00\x00\x00" + PING in received:
                # The client's SETTINGS acknowledgement is its own 9-byte frame.
                note("settings ack %s" % (b"\x00\x00\x00\x04\x01\x00\x00\x00\x00" in received))
                note("ping ack ok")
                acks_noted = True
            for event in conn.receive_data(data):
                if isinstance(event, h2.events.RequestReceived):
                    headers = dict(event.headers)
                    sid = event.stream_id
                    paths[sid] = headers[":path"]
                    bodies[sid] = b""
                    note("stream %d %s %s big=%d" % (sid, headers[":method"], headers[":path"],
                                                      len(headers.get("x-big", ""))))
                    if event.stream_ended and paths[sid] == "/hold":
                        hold(conn, sid, held, ending, todo)
                    elif event.stream_ended:
                        answer(conn, sid, paths[sid], b"", ending, todo)
                elif isinstance(event, h2.events.DataReceived):
                    bodies[event.stream_id] += event.data
                    conn.acknowledge_received_data(event.flow_controlled_length, event.stream_id)
                elif isinstance(event, h2.events.StreamEnded):
                    if event.stream_id in paths and paths[event.stream_id] == "/upload":
                        answer(conn, event.stream_id, "/upload", bodies[event.stream_id], ending, todo)
                elif isinstance(event, h2.events.WindowUpdated):
                    note("window update %d %d" % (event.stream_id, event.delta))
                    if event.stream_id in ending:
                        # /big ends once the client has topped up the stream's window.
                        ending.discard(event.stream_id)
                        conn.send_data(event.stream_id, b"!", end_stream=True)
                elif isinstance(event, h2.events.StreamReset):
                    note("reset %d %d" % (event.stream_id, event.error_code))
                elif isinstance(event, h2.events.RemoteSettingsChanged):
                    push = event.changed_settings.get(h2.settings.SettingCodes.ENABLE_PUSH)
                    if push is not None:
                        note("client enable_push %d" % push.new_value)
                elif isinstance(event, h2.events.ConnectionTerminated):
                    note("client goaway %d" % event.error_code)
            out = conn.data_to_send() + b"".join(todo["raw"])
            todo["raw"].clear()
            if out:
                sock.sendall(out)
            if todo["shutdown"]:
                # Done with this connection, as a server is after its GOAWAY:
                # the client reads the end; reading on spares it a reset.
                sock.shutdown(socket.SHUT_WR)
                todo["shutdown"] = False
            if conn.state_machine.state == h2.connection.ConnectionState.CLOSED:
                closed = True
    except Exception as error:  # a protocol fault of the client ends its connection
        note("error %s: %s" % (type(error).__name__, error))
    finally:
        sock.close()

def hold(conn, sid, held, ending, todo):
    with hold_lock:
        if hold_used[0]:
            answer(conn, sid, "/hold", b"", ending, todo)
            return
        held.append(sid)
        if len(held) < 3:
            return
        hold_used[0] = True
    low = min(held)
    answer(conn, low, "/hold", b"", ending, todo)
    conn.close_connection(last_stream_id=low)
    note("goaway last %d of %s" % (low, " ".join(str(h) for h in sorted(held))))
    todo["shutdown"] = True

def answer(conn, sid, path, body, ending, todo):
    if path == "/reset":
        conn.reset_stream(sid, error_code=8)
    elif path == "/goaway":
        conn.close_connection()
        todo["shutdown"] = True
    elif path == "/push":
        # A promise the client turned off with SETTINGS_ENABLE_PUSH = 0
        # (python3-h2 refuses to send one, so the frame is written by hand).
        todo["raw"].append(raw_frame(5, 4, sid, struct.pack(">I", 2) + bytes([0x82, 0x86, 0x84])))
    elif path == "/late-size-update":
        # ":status 200", then a dynamic table size update after it.
        todo["raw"].append(raw_frame(1, 5, sid, bytes([0x88, 0x20])))
    elif path == "/silent":
        pass
    elif path == "/informational":
        # 103 first; the final block is larger than a frame, so it goes out as HEADERS and CONTINUATION.
        conn.send_headers(sid, [(":status", "103"), ("link", "</a.css>; rel=preload")])
        conn.max_outbound_frame_size = 16384
        conn.streams[sid].max_outbound_frame_size = 16384
        conn.send_headers(sid, [(":status", "200"), ("x-long", "l" * 20000)], end_stream=True)
    elif path == "/trailers":
        conn.send_headers(sid, [(":status", "200"), ("content-type", "text/plain")])
        conn.send_data(sid, b"with trailers\n")
        conn.send_headers(sid, [("x-checksum", "abc")], end_stream=True)
    elif path == "/big":
        conn.send_headers(sid, [(":status", "200")])
        block = b"b" * 16384
        for _ in range(64):
            conn.send_data(sid, block)
        ending.add(sid)
    elif path == "/upload":
        digest = hashlib.sha256(body).hexdigest().encode()
        conn.send_headers(sid, [(":status", "200"), ("x-length", str(len(body)))])
        conn.send_data(sid, digest, end_stream=True)
    else:
        conn.send_headers(sid, [(":status", "200"), ("content-type", "text/plain")])
        conn.send_data(sid, ("hello " + path + "\n").encode(), end_stream=True)

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
context.set_alpn_protocols(["h2"])
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(64)
number = 0
while True:
    raw, _ = listener.accept()
    try:
        tls = context.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError):
        raw.close()  # the harness's port probe
        continue
    number += 1
    threading.Thread(target=serve, args=(tls, number), daemon=True).start()
