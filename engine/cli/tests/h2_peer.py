# A scripted HTTP/2 server over TLS for the fetch tests, built on python3-h2:
#   h2_peer.py PORT CERT KEY LOG [INITIAL_WINDOW_SIZE]
# Each path asks for one behaviour; what the server sees goes to LOG, a line each.
import hashlib, socket, ssl, sys, threading
import h2.config, h2.connection, h2.events, h2.settings

port, cert, key, log_path = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
initial_window = int(sys.argv[5]) if len(sys.argv) > 5 else None
log_lock = threading.Lock()
log = open(log_path, "a")
PING = b"ombrix!!"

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
                    if event.stream_ended:
                        answer(conn, sid, paths[sid], b"", ending)
                elif isinstance(event, h2.events.DataReceived):
                    bodies[event.stream_id] += event.data
                    conn.acknowledge_received_data(event.flow_controlled_length, event.stream_id)
                elif isinstance(event, h2.events.StreamEnded):
                    if event.stream_id in paths and paths[event.stream_id] == "/upload":
                        answer(conn, event.stream_id, "/upload", bodies[event.stream_id], ending)
                elif isinstance(event, h2.events.WindowUpdated):
                    note("window update %d %d" % (event.stream_id, event.delta))
                    if event.stream_id in ending:
                        # /big ends once the client has topped up the stream's window.
                        ending.discard(event.stream_id)
                        conn.send_data(event.stream_id, b"!", end_stream=True)
                elif isinstance(event, h2.events.StreamReset):
                    note("reset %d %d" % (event.stream_id, event.error_code))
            out = conn.data_to_send()
            if out:
                sock.sendall(out)
            if conn.state_machine.state == h2.connection.ConnectionState.CLOSED:
                closed = True
    except Exception as error:  # a protocol fault of the client ends its connection
        note("error %s: %s" % (type(error).__name__, error))
    finally:
        sock.close()

def answer(conn, sid, path, body, ending):
    if path == "/reset":
        conn.reset_stream(sid, error_code=8)
    elif path == "/goaway":
        conn.close_connection()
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
