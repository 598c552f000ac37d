"""The program's windows as the X server sees them: which are mapped, when, their pixels, and a
close request sent as a window manager sends it (WM_PROTOCOLS / WM_DELETE_WINDOW)."""

import functools
import re
import time

from Xlib import X, display as xdisplay, error as xerror, protocol
from Xlib.support import unix_connect

# The loading window is small (400 x 280); the main window is the workspace's size.
LARGURA_MAXIMA_CARREGAMENTO = 600


def ligar_display(nome_display):
    """A connection to the X server as the program makes it. The program reaches its Xvfb
    through the abstract socket of its own network namespace; python-xlib prefers the socket's
    path in /tmp, which is shared by every namespace and may belong to another run's Xvfb."""
    existe = unix_connect.os.path.exists
    unix_connect.os.path.exists = lambda c: False if c.startswith("/tmp/.X11-unix/") else existe(c)
    try:
        return xdisplay.Display(nome_display)
    finally:
        unix_connect.os.path.exists = existe


def religar(metodo):
    """Runs a query again on a new connection when the server dropped the old one (seen under
    heavy load)."""

    @functools.wraps(metodo)
    def envolvido(self, *args, **kwargs):
        try:
            return metodo(self, *args, **kwargs)
        except xerror.ConnectionClosedError:
            self.ligar()
            return metodo(self, *args, **kwargs)

    return envolvido


class Ecra:
    def __init__(self, nome_display):
        self.nome = nome_display
        self.ligar()

    def ligar(self):
        self.d = ligar_display(self.nome)
        self.raiz = self.d.screen().root

    def fechar(self):
        self.d.close()

    @religar
    def mapeadas(self):
        """Ids of every mapped top-level window, of any program."""
        ids = []
        for j in self.raiz.query_tree().children:
            try:
                if j.get_attributes().map_state == X.IsViewable:
                    ids.append(j.id)
            except Exception:  # noqa: BLE001 - a window destroyed meanwhile
                continue
        return ids

    @religar
    def janelas(self):
        """(id, width, height) of the mapped top-level windows titled "zavel"."""
        encontradas = []
        for j in self.raiz.query_tree().children:
            try:
                if j.get_attributes().map_state != X.IsViewable:
                    continue
                if j.get_wm_name() != "zavel":
                    continue
                g = j.get_geometry()
            except Exception:  # noqa: BLE001 - a window destroyed meanwhile
                continue
            encontradas.append((j.id, g.width, g.height))
        return encontradas

    def carregamento(self):
        return [j for j in self.janelas() if j[1] <= LARGURA_MAXIMA_CARREGAMENTO]

    def principal(self):
        return [j for j in self.janelas() if j[1] > LARGURA_MAXIMA_CARREGAMENTO]

    def principal_revelada(self, segundos):
        """The main window once the loading window has gone (X gives a window's pixels as shown
        on the screen, so another window on top would be read too), or None."""
        principal = self.esperar(lambda: not self.carregamento() and self.principal(), segundos)
        return principal[0][0] if principal else None

    def esperar(self, condicao, segundos, passo=0.02):
        """The first non-empty answer of condicao() within `segundos`, or None."""
        limite = time.monotonic() + segundos
        while time.monotonic() < limite:
            valor = condicao()
            if valor:
                return valor
            time.sleep(passo)
        return None

    @religar
    def pixels(self, janela_id):
        """(width, height, BGRX bytes) of a window's content."""
        j = self.d.create_resource_object("window", janela_id)
        g = j.get_geometry()
        imagem = j.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
        return g.width, g.height, imagem.data

    def caixa_da_cor(self, janela_id, rgb):
        """Bounding box (x0, y0, x1, y1) of the pixels of one colour, or None."""
        largura, altura, dados = self.pixels(janela_id)
        alvo = bytes((rgb[2], rgb[1], rgb[0]))
        xs, ys = [], []
        inicio = 0
        while True:
            i = dados.find(alvo, inicio)
            if i < 0:
                break
            if i % 4 == 0:
                p = i // 4
                xs.append(p % largura)
                ys.append(p // largura)
            inicio = i + 1
        if not xs:
            return None
        return min(xs), min(ys), max(xs), max(ys)

    @religar
    def faixa_da_cor(self, janela_id, rgb, largura_minima):
        """Bounding box of the horizontal runs of at least `largura_minima` pixels of one colour
        (a button, not a logo or an icon of that colour), or None."""
        largura, _, dados = self.pixels(janela_id)
        bgr = bytes((rgb[2], rgb[1], rgb[0]))
        corrida = re.compile(b"(?:" + re.escape(bgr) + b".)+", re.S)
        caixa = None
        for m in corrida.finditer(dados):
            if m.start() % 4 or (m.end() - m.start()) // 4 < largura_minima:
                continue
            p0, p1 = m.start() // 4, m.end() // 4 - 1
            x0, y, x1 = p0 % largura, p0 // largura, p1 % largura
            if p1 // largura != y:
                continue  # a run that wraps into the next row
            caixa = (x0, y, x1, y) if caixa is None else (
                min(caixa[0], x0), min(caixa[1], y), max(caixa[2], x1), max(caixa[3], y))
        return caixa

    @religar
    def clicar(self, janela_id, x, y):
        """A primary click at (x, y) of the window, through the XTEST extension."""
        from Xlib.ext import xtest

        j = self.d.create_resource_object("window", janela_id)
        t = self.raiz.translate_coords(j, x, y)
        xtest.fake_input(self.d, X.MotionNotify, x=t.x, y=t.y)
        self.d.sync()
        time.sleep(0.05)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        self.d.sync()
        time.sleep(0.05)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    @religar
    def pedir_fecho(self, janela_id):
        """What a window manager sends when the user closes the window."""
        j = self.d.create_resource_object("window", janela_id)
        protocolos = self.d.intern_atom("WM_PROTOCOLS")
        apagar = self.d.intern_atom("WM_DELETE_WINDOW")
        evento = protocol.event.ClientMessage(
            window=j, client_type=protocolos, data=(32, [apagar, X.CurrentTime, 0, 0, 0]))
        j.send_event(evento, event_mask=X.NoEventMask)
        self.d.sync()
