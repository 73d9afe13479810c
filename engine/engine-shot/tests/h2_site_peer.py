#!/usr/bin/python3
"""A static site over HTTP/2 and TLS (ALPN "h2" only) for the page loader's
tests, on python3-h2:  h2_site_peer.py PORT CERT KEY ROOT LOG
Each request's path goes to LOG, a line each. Ends by itself after 300 s."""
import os
import socket
import ssl
import sys
import threading

import h2.config
import h2.connection
import h2.events
import h2.exceptions

port, cert, key, root, log_path = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
log_lock = threading.Lock()
TYPES = {".html": "text/html", ".css": "text/css", ".png": "image/png"}


def answer(conn, sid, path):
    with log_lock, open(log_path, "a") as log:
        log.write(path + "\n")
    name = os.path.normpath(os.path.join(root, path.split("?")[0].lstrip("/")))
    if not name.startswith(os.path.abspath(root)) or not os.path.isfile(name):
        conn.send_headers(sid, [(":status", "404"), ("content-length", "0")], end_stream=True)
        return
    with open(name, "rb") as f:
        body = f.read()
    kind = TYPES.get(os.path.splitext(name)[1], "application/octet-stream")
    conn.send_headers(sid, [(":status", "200"), ("content-type", kind), ("content-length", str(len(body)))])
    conn.send_data(sid, body, end_stream=True)


def serve(sock):
    conn = h2.connection.H2Connection(config=h2.config.H2Configuration(client_side=False, header_encoding="utf-8"))
    conn.initiate_connection()
    sock.sendall(conn.data_to_send())
    paths = {}
    try:
        while True:
            data = sock.recv(65536)
            if not data:
                return
            for event in conn.receive_data(data):
                if isinstance(event, h2.events.RequestReceived):
                    paths[event.stream_id] = dict(event.headers)[":path"]
                elif isinstance(event, h2.events.StreamEnded) and event.stream_id in paths:
                    answer(conn, event.stream_id, paths.pop(event.stream_id))
            sock.sendall(conn.data_to_send())
    except (OSError, ssl.SSLError, h2.exceptions.ProtocolError):
        return
    finally:
        sock.close()


threading.Timer(300, lambda: os._exit(0)).start()
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
context.set_alpn_protocols(["h2"])
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(64)
while True:
    raw, _ = listener.accept()
    try:
        tls = context.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError):
        raw.close()  # the harness's port probe
        continue
    threading.Thread(target=serve, args=(tls,), daemon=True).start()
