// Declarations of the desktop bridge that zavel installs in every page of its main window,
// for the developers of the hosted application. Include this file in the project's
// compilation (or reference it) to type `window.__MIROT__`, `window.__DESKTOP_FS__` and the
// window framework's page API `window.__ZAVEL__`.

/** Analysis of a PDF: the keys in this order. */
export interface ResultadoAnalisePdf {
  valido: boolean;
  encriptado: boolean;
  assinado: boolean;
  /** The document declares PDF/A conformance in its metadata. */
  pdfa: boolean;
}

/** A PDF converted to PDF/A-2b. */
export interface ResultadoConversaoPdfa {
  /** The converted file, Base64 with padding. */
  base64: string;
  conformidade: string;
  /** One warning per font that could not be embedded, in the order found. */
  avisos: string[];
}

export interface MetadadosPdf {
  titulo: string;
  autor?: string;
  assunto?: string;
  palavrasChave?: string[];
  /** Defaults to "pt-PT". */
  idioma?: string;
  /** Defaults to "zavel". */
  criador?: string;
}

export interface CarimboPdf {
  texto: string;
  xMm: number;
  yMm: number;
  tamanhoPt: number;
  fonte: string;
  /** Path of a font file; the empty text for none. */
  ficheiroFonte: string;
  cor?: string;
  alinhamento?: string;
  ancora?: 'rodape' | 'margem' | null;
}

/** A page of the base PDF. */
export interface PaginaBasePdf {
  tipo: 'base';
  /** 1-based position in the output. */
  n: number;
  /** 0-based page index in the base PDF. */
  indiceBase: number;
}

/** A page of an external PDF, which may carry a stamp. */
export interface PaginaExternoPdf {
  tipo: 'externo';
  n: number;
  ficheiro: string;
  /** 0-based page index in that file. */
  paginaOrigem: number;
  larguraMm: number;
  alturaMm: number;
  carimbo?: CarimboPdf | null;
}

export interface MarcadorPdf {
  titulo: string;
  nivel: 1 | 2 | 3;
  /** 1-based output page. */
  pagina: number;
  /** Millimetres down from the top edge of that page. */
  yMm: number;
}

export interface LigacaoIndicePdf {
  /** 1-based output page that carries the link. */
  paginaOrigem: number;
  /** x, y of the top-left corner, width and height, in millimetres. */
  retanguloMm: [number, number, number, number];
  /** 1-based output page that the link opens. */
  paginaDestino: number;
}

/** One PDF that an export builds. The input PDFs it names are removed when the job ends. */
export interface ManifestoPdf {
  versao: 1;
  /** Path of the PDF to write. */
  saida: string;
  metadados: MetadadosPdf;
  /** Path of the base PDF. */
  paginasBase: string;
  paginas: Array<PaginaBasePdf | PaginaExternoPdf>;
  marcadores?: MarcadorPdf[];
  ligacoesIndice?: LigacaoIndicePdf[];
}

/** The result of one exported manifest. */
export interface ResultadoExportacaoPdf {
  caminho: string;
  paginas: number;
  tamanhoBytes: number;
  conformidade: string;
  avisos: string[];
}

export type FaseExportacaoPdf =
  | 'na-fila'
  | 'a-ler-pdfs'
  | 'a-adicionar-carimbos'
  | 'a-criar-indice'
  | 'a-gravar'
  | 'concluida'
  | 'erro'
  | 'cancelada';

/** The state of an export job; `erro`, `resultado` and `resultados` only when it has ended. */
export interface EstadoExportacaoPdf {
  fase: FaseExportacaoPdf;
  /** 0.0 to 1.0. */
  progresso: number;
  erro?: string;
  resultado?: ResultadoExportacaoPdf;
  resultados?: ResultadoExportacaoPdf[];
}

/** Payload of the event "pdf-export-progresso". */
export interface ProgressoExportacaoPdf {
  idTarefa: string;
  estado: EstadoExportacaoPdf;
}

/** Options of imprimirParaPdf, each optional. */
export interface OpcoesImpressaoPdf {
  larguraMm?: number;
  alturaMm?: number;
  margensMm?: number;
  preferirTamanhoCss?: boolean;
  imprimirFundos?: boolean;
}

/** The bridge object. Every promise rejects with the command's message text. */
export interface MirotBridge {
  /**
   * Runs `callback` when the user asks to close the window (the program then waits for
   * `fecharJanela`). Returns the function that ends the registration.
   */
  aoPedirFecho(callback: () => void | Promise<void>): () => void;
  fecharJanela(): Promise<void>;
  /** The chosen folder, or null when the dialog was cancelled. */
  escolherPasta(): Promise<string | null>;
  /** A file of that extension ("pdf" or ".pdf"), or null when cancelled. */
  escolherFicheiro(extensao: string): Promise<string | null>;
  /** Writes a copy in the temporary folder and opens it with the system's program. */
  abrirTemporario(nome: string, base64: string): Promise<void>;
  /** Saves the file in one step, keeping the previous content in `caminho` + ".bak". */
  gravarFicheiroBinario(caminho: string, base64: string): Promise<void>;
  criarDiretorio(caminho: string): Promise<void>;
  /** The whole file as Base64. */
  lerFicheiroBinario(caminho: string): Promise<string>;
  verificarExiste(caminho: string): Promise<boolean>;
  /** A folder opens in the file manager, a web address in the browser. */
  abrirNoSistema?(alvoOuUrl: string): Promise<void>;
  imprimirParaPdf(caminho: string, opcoes?: OpcoesImpressaoPdf): Promise<void>;
  /** Starts an export job: its `idTarefa`. */
  exportarPdf(manifesto: ManifestoPdf): Promise<string>;
  analisarPdf(base64: string): Promise<ResultadoAnalisePdf>;
  converterParaPdfa(base64: string): Promise<ResultadoConversaoPdfa>;
  estadoExportacao(idTarefa: string): Promise<EstadoExportacaoPdf>;
  cancelarExportacao(idTarefa: string): Promise<void>;
  /** One job for all the manifests, exported one after another: its `idTarefa`. */
  exportarLote(listaDeManifestos: ManifestoPdf[]): Promise<string>;
}

/** A line of text on a sheet of a written piece. */
export interface TextoPecaPdf {
  texto: string;
  xMm: number;
  yMm: number;
  /** Defaults to 11. */
  tamanhoPt?: number;
}

/** One sheet of a written piece: positioned texts, or the pages of an external PDF. */
export interface FolhaPecaPdf {
  tipoFolha: string;
  larguraMm: number;
  alturaMm: number;
  textos?: TextoPecaPdf[];
  referencias?: string[];
  pdfExterno?: string | null;
  /** Only that page (from 1) of pdfExterno. */
  paginaPdf?: number | null;
  carimboAtivo?: boolean;
}

export interface ItemIndicePecaPdf {
  titulo: string;
  pagina: number;
  nivel?: number | null;
}

/** A written piece for exportar_peca_escrita_pdfa and exportar_lote_processo_pdfa. */
export interface ExportarPecaPayload {
  titulo: string;
  /** Path of the PDF to write (the single export). */
  destino?: string | null;
  folhas: FolhaPecaPdf[];
  indice?: ItemIndicePecaPdf[];
  fonteTtf?: string | null;
  perfilIcc?: string | null;
}

/** An event as the framework hands it to a listener. */
export interface EventoZavel<T> {
  event: string;
  id: number;
  payload: T;
}

/** The commands that the hosted page calls directly, without a bridge member. */
export type ComandoPecaEscrita = 'exportar_peca_escrita_pdfa' | 'exportar_lote_processo_pdfa';

/** The window framework's page API. */
export interface ApiPaginaZavel {
  /** Writes one written piece: the path written. */
  invoke(
    comando: 'exportar_peca_escrita_pdfa',
    argumentos: { payload: ExportarPecaPayload },
  ): Promise<string>;
  /** Writes the pieces into one folder: the paths written, in order. */
  invoke(
    comando: 'exportar_lote_processo_pdfa',
    argumentos: { payloads: ExportarPecaPayload[]; pastaDestino: string },
  ): Promise<string[]>;
  /** Any other command; the two above take only their own arguments. */
  invoke<T = unknown, C extends string = string>(
    comando: C extends ComandoPecaEscrita ? never : C,
    argumentos?: Record<string, unknown>,
  ): Promise<T>;
  event: {
    listen(
      evento: 'pdf-export-progresso',
      tratador: (evento: EventoZavel<ProgressoExportacaoPdf>) => void,
    ): Promise<() => void>;
    listen<T = unknown>(
      evento: string,
      tratador: (evento: EventoZavel<T>) => void,
    ): Promise<() => void>;
    unlisten(evento: string, id: number): void;
  };
}

declare global {
  interface Window {
    __MIROT__: MirotBridge;
    __DESKTOP_FS__: MirotBridge;
    __ZAVEL__: ApiPaginaZavel;
  }
  var __MIROT__: MirotBridge;
  var __DESKTOP_FS__: MirotBridge;
  var __ZAVEL__: ApiPaginaZavel;
  /** The program's version ("1.0.3"), set before the page's own scripts run. */
  var __ZAVEL_VERSION__: string | undefined;
}
