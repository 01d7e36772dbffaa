#!/usr/bin/python3
"""A local test mailbox for railgrab's mail messages: an SMTP server on loopback with TLS from
the certificate it is given (implicit TLS on one port, STARTTLS on another), login required.
Each message it takes is kept in the folder as NNNN.eml (as received) and NNNN.json (the
decoded subject, body and headers); every DATA it gets, taken or refused, is one line of
attempts.jsonl. Once it listens it writes the folder's `ports` file. Ends on SIGTERM or SIGINT.

    test_mailbox.py --cert server.pem --key server-key.pem --folder DIR
                    [--implicit-port N] [--starttls-port N] [--user U --password P]
                    [--mode accept|refuse|stall]
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import json
import logging
import os
import signal
import socket
import ssl
import threading
import time
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Mailbox:
    def __init__(self, folder, mode):
        self.folder = folder
        self.mode = mode
        self.lock = threading.Lock()
        self.count = 0

    def note_attempt(self, outcome):
        with self.lock:
            with open(os.path.join(self.folder, "attempts.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps({"monotonic": time.monotonic(), "outcome": outcome}) + "\n")

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "refuse":
            self.note_attempt("refused")
            return "554 5.7.1 Message refused by the test mailbox"
        if self.mode == "stall":
            self.note_attempt("stalled")
            await asyncio.sleep(3600)
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        with self.lock:
            self.count += 1
            name = os.path.join(self.folder, "%04d" % self.count)
        record = {
            "mailFrom": envelope.mail_from,
            "rcptTos": envelope.rcpt_tos,
            "rawSubject": email.message_from_bytes(raw).get("Subject", ""),
            "subject": str(message["Subject"]),
            "date": str(message["Date"]),
            "messageId": str(message["Message-ID"]),
            "contentType": str(message["Content-Type"]),
            "body": message.get_content(),
            "headers": [[k, str(v)] for k, v in email.message_from_bytes(raw).items()],
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "login": session.auth_data.decode() if isinstance(session.auth_data, bytes)
                     else str(session.auth_data or ""),
        }
        with open(name + ".eml", "wb") as f:
            f.write(raw)
        with open(name + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False, indent=1)
        os.rename(name + ".json.tmp", name + ".json")
        self.note_attempt("taken")
        return "250 2.0.0 Message taken"


def authenticator_for(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        ok = user is None or (auth_data.login.decode() == user and
                              auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data.login)
    return check


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--implicit-port", type=int, default=0)
    parser.add_argument("--starttls-port", type=int, default=0)
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--mode", choices=["accept", "refuse", "stall"], default="accept")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    # The implicit-TLS port is encrypted from the first byte: its login is safe, whatever
    # aiosmtpd, which only knows of STARTTLS, warns.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    logging.getLogger("mail.log").setLevel(logging.ERROR)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    mailbox = Mailbox(args.folder, args.mode)
    check = authenticator_for(args.user, args.password)
    implicit_port = args.implicit_port or free_port()
    starttls_port = args.starttls_port or free_port()
    implicit = Controller(mailbox, hostname="127.0.0.1", port=implicit_port,
                          ssl_context=context, authenticator=check, auth_required=True,
                          auth_require_tls=False)
    starttls = Controller(mailbox, hostname="127.0.0.1", port=starttls_port,
                          tls_context=context, require_starttls=True, authenticator=check,
                          auth_required=True, auth_require_tls=True)
    implicit.start()
    starttls.start()
    with open(os.path.join(args.folder, "ports.tmp"), "w") as f:
        f.write("implicit=%d\nstarttls=%d\n" % (implicit_port, starttls_port))
    os.rename(os.path.join(args.folder, "ports.tmp"), os.path.join(args.folder, "ports"))
    print("test mailbox: SSL/TLS 127.0.0.1:%d, STARTTLS 127.0.0.1:%d, messages in %s"
          % (implicit_port, starttls_port, args.folder), flush=True)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())
    # A test that dies without stopping it leaves no mailbox behind: it ends with its parent.
    parent = os.getppid()
    while not done.wait(0.5):
        if os.getppid() != parent:
            break
    os.remove(os.path.join(args.folder, "ports"))
    implicit.stop()
    starttls.stop()


if __name__ == "__main__":
    main()
