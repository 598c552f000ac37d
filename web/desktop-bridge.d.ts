// Type declarations of the desktop bridge that zavel installs in the pages of its main
// window, for the developers of the hosted application.

export interface ResultadoAnalisePdf {
  valido: boolean;
  encriptado: boolean;
  assinado: boolean;
  declaraPdfa: boolean;
  [campo: string]: unknown;
}

export interface ResultadoConversaoPdfa {
  base64: string;
  [campo: string]: unknown;
}

export interface ManifestoPdf {
  [campo: string]: unknown;
}

export interface EstadoExportacaoPdf {
  fase: string;
  progresso: number;
  erro?: string | null;
  [campo: string]: unknown;
}

export interface OpcoesImpressaoPdf {
  larguraMm?: number;
  alturaMm?: number;
  margensMm?: number;
  preferirTamanhoCss?: boolean;
  imprimirFundos?: boolean;
}

export interface MirotBridge {
  aoPedirFecho(callback: () => void | Promise<void>): () => void;
  fecharJanela(): Promise<void>;
  escolherPasta(): Promise<string | null>;
  escolherFicheiro(extensao: string): Promise<string | null>;
  abrirTemporario(nome: string, base64: string): Promise<void>;
  gravarFicheiroBinario(caminho: string, base64: string): Promise<void>;
  criarDiretorio(caminho: string): Promise<void>;
  lerFicheiroBinario(caminho: string): Promise<string>;
  verificarExiste(caminho: string): Promise<boolean>;
  abrirNoSistema?(alvoOuUrl: string): Promise<void>;
  imprimirParaPdf(caminho: string, opcoes?: OpcoesImpressaoPdf): Promise<void>;
  exportarPdf(manifesto: ManifestoPdf): Promise<string>;
  analisarPdf(base64: string): Promise<ResultadoAnalisePdf>;
  converterParaPdfa(base64: string): Promise<ResultadoConversaoPdfa>;
  estadoExportacao(idTarefa: string): Promise<EstadoExportacaoPdf>;
  cancelarExportacao(idTarefa: string): Promise<void>;
  exportarLote(listaDeManifestos: ManifestoPdf[]): Promise<string>;
}

declare global {
  interface Window {
    __MIROT__: MirotBridge;
    __DESKTOP_FS__: MirotBridge;
  }
}
